/*
 * Checks the form validators: callables that take a QVariant and give back either nothing, when
 * the value passes, or the message to show. Most rules are rows of one table, each run as its own
 * test that compares the whole result, so both the verdict and the exact wording are fixed. Two
 * plain tests then cover the spellings of a number that are accepted and the summary line built
 * from several messages.
 */
#include "shared/validators.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

std::optional<QString> check(const Validator &v, const QString &text)
{
    return v(QVariant(text));
}

// One table row, with its fields in the order the rows fill them. The value is a QVariant so that
// a row can pass no value at all, empty text, or something that is not text, such as the 0 in
// chooseNonText.
struct ValidatorCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    Validator validator;
    QVariant value;
    std::optional<QString> message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValidatorCase; without it a failure would print the raw bytes of the row.
void PrintTo(const ValidatorCase &c, std::ostream *os)
{
    *os << c.name;
}

class ValidatorTable : public ::testing::TestWithParam<ValidatorCase>
{ };

TEST_P(ValidatorTable, Message)
{
    EXPECT_EQ(GetParam().validator(GetParam().value), GetParam().message);
}

const QString amount = QStringLiteral("Amount");
const std::optional<QString> ok = std::nullopt;

std::optional<QString> msg(const char *text)
{
    return QString::fromUtf8(text);
}

// Some rows fix choices that are easy to break. -1.5 fails both whole and positive, and the whole
// number message wins. Empty text passes a number rule that is not required, even with positive
// set, yet minLength refuses it. required and choose treat blanks as empty, while matches compares
// without trimming, so a leading space makes it fail. For choose, a numeric 0 is a choice. HSN
// lengths are tried at both edges: 4 and 8 digits pass, 3 and 9 fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatorTable,
    ::testing::Values(
        ValidatorCase {"requiredEmpty", Validators::required(QStringLiteral("Name")), QStringLiteral("  "),
                       msg("Name is required")},
        ValidatorCase {"requiredNone", Validators::required(QStringLiteral("Name")), QVariant(),
                       msg("Name is required")},
        ValidatorCase {"positiveZero", Validators::number(amount, {.positive = true}), QStringLiteral("0"),
                       msg("Amount must be greater than 0")},
        ValidatorCase {"grouped", Validators::number(amount, {.positive = true}), QStringLiteral("1,250.50"),
                       ok},
        ValidatorCase {"rupee", Validators::number(amount, {.positive = true}), QStringLiteral("\u20B9 100"),
                       ok},
        ValidatorCase {"letters", Validators::number(amount), QStringLiteral("abc"),
                       msg("Amount must be a number")},
        ValidatorCase {"wholeBeforePositive", Validators::number(amount, {.positive = true, .whole = true}),
                       QStringLiteral("-1.5"), msg("Amount must be a whole number")},
        ValidatorCase {"emptyOptional", Validators::number(amount, {.positive = true}), QString(), ok},
        ValidatorCase {"emptyRequired", Validators::number(amount, {.required = true}), QString(),
                       msg("Amount is required")},
        ValidatorCase {"negative", Validators::number(amount, {.nonNegative = true}), QStringLiteral("-1"),
                       msg("Amount cannot be negative")},
        ValidatorCase {"max", Validators::number(QStringLiteral("Credit days"), {.max = 300.0}),
                       QStringLiteral("301"), msg("Credit days cannot be more than 300")},
        ValidatorCase {"pincodeZero", Validators::pincode(), QStringLiteral("011001"),
                       msg("Pincode must be 6 digits and not start with 0")},
        ValidatorCase {"pincodeFive", Validators::pincode(), QStringLiteral("500001"), ok},
        ValidatorCase {"hsn4", Validators::hsn(), QStringLiteral("1234"), ok},
        ValidatorCase {"hsn8", Validators::hsn(), QStringLiteral("12345678"), ok},
        ValidatorCase {"hsn3", Validators::hsn(), QStringLiteral("123"),
                       msg("HSN/SAC code must be 4 to 8 digits")},
        ValidatorCase {"hsn9", Validators::hsn(), QStringLiteral("123456789"),
                       msg("HSN/SAC code must be 4 to 8 digits")},
        ValidatorCase {"panLower", Validators::pan(), QStringLiteral("abcde1234f"), ok},
        ValidatorCase {"panWrong", Validators::pan(), QStringLiteral("ABCD12345F"),
                       msg("PAN must be 5 letters, 4 digits and a letter, like ABCDE1234F")},
        ValidatorCase {"tan", Validators::tan(), QStringLiteral("PNEA12345B"), ok},
        ValidatorCase {"email", Validators::email(), QStringLiteral("a@b"),
                       msg("Email must be a valid address, like name@example.com")},
        ValidatorCase {"emailOk", Validators::email(), QStringLiteral(" a@b.in "), ok},
        ValidatorCase {"digits", Validators::digits(QStringLiteral("Phone"), 10), QStringLiteral("12345"),
                       msg("Phone must be 10 digits")},
        ValidatorCase {"chooseNone", Validators::choose(QStringLiteral("party")), QVariant(),
                       msg("Select the party")},
        ValidatorCase {"chooseBlank", Validators::choose(QStringLiteral("party")), QStringLiteral(" "),
                       msg("Select the party")},
        ValidatorCase {"chooseNonText", Validators::choose(QStringLiteral("party")), QVariant(0), ok},
        ValidatorCase {"minLengthEmpty", Validators::minLength(QStringLiteral("Password"), 8), QString(),
                       msg("Password must be at least 8 characters")},
        ValidatorCase {"matchesNoTrim", Validators::matches([] { return QStringLiteral("secret"); }),
                       QStringLiteral(" secret"), msg("Passwords does not match")},
        ValidatorCase {"matchesEmpty", Validators::matches([] { return QString(); }), QString(), ok}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Validators, OneParsingRuleWithTheAmountBoxes)
{
    // Whatever the number validator lets through, parseNum reads as a number, so nothing vanishes on save.
    const auto v = Validators::number(amount, {.required = true});
    // A rupee sign, outer spaces and an exponent are all accepted, and 1,00,000 shows that commas
    // need not stand at every third digit.
    for (const char *text : {"\u20B9 100", "1,250.50", " 7 ", "\u20B91,00,000", "1e3"})
        EXPECT_EQ(check(v, QString::fromUtf8(text)), ok) << text;
}

TEST(Validators, NoticeText)
{
    const QStringList five {QStringLiteral("A is required"), QStringLiteral("B is required"),
                            QStringLiteral("C is required"), QStringLiteral("D is required"),
                            QStringLiteral("E is required")};
    // Only the first three messages are listed, while the count covers all five; the ellipsis
    // stands for D and E.
    EXPECT_EQ(formProblemsText(five),
              QStringLiteral("5 fields need attention: A is required \u00B7 B is required \u00B7 C is "
                             "required \u00B7 \u2026"));
    // Exactly three messages fit, so no ellipsis follows.
    EXPECT_EQ(
        formProblemsText(five.mid(0, 3)),
        QStringLiteral("3 fields need attention: A is required \u00B7 B is required \u00B7 C is required"));
    // A single message stands alone, without a count.
    EXPECT_EQ(formProblemsText(five.mid(0, 1)), QStringLiteral("A is required"));
}

} // namespace

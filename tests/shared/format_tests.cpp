/*
 * Pins the exact text that the number and date helpers produce, and what parseNum reads back from
 * typed text. Two tables of cases drive parameterised tests: one feeds the same value to money and
 * qty, the other feeds text to parseNum. The plain tests cover foreign currency, dates, text for
 * editing and bare digit grouping. A missing value shows as "-" in the display helpers but as
 * empty text from numText.
 */
#include "core/api_exception.h"
#include "shared/format.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// The space after the symbol is part of the expected text. Negative rows put the minus before this
// prefix, so -0.5 is "-", then the symbol and space, then "0.50".
const QString R = QStringLiteral("\u20B9 ");

// One input with both of its expected texts side by side, because money and qty round the same
// value to different lengths.
struct MoneyCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and hold
    // letters, digits or underscores, with no spaces.
    const char *name;
    std::optional<double> value;
    QString money;
    QString qty;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MoneyCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MoneyCase &c, std::ostream *os)
{
    *os << c.name;
}

class FormatTable : public ::testing::TestWithParam<MoneyCase>
{ };

TEST_P(FormatTable, MoneyAndQuantity)
{
    const auto &c = GetParam();
    EXPECT_EQ(money(c.value), c.money);
    EXPECT_EQ(qty(c.value), c.qty);
}

// Money has exactly two decimals; a quantity has at most three and drops trailing zeros. Whole
// digits are grouped as the last three, then in pairs: 1234567.8 gives 12,34,567.80 and
// 12,34,567.8. Each helper rounds the value itself, not an already rounded text: 1.00499999 is
// 1.005 as a quantity yet 1.00 as money, where rounding 1.005 once more would give 1.01.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatTable,
    ::testing::Values(
        MoneyCase {"none", std::nullopt, QStringLiteral("-"), QStringLiteral("-")},
        MoneyCase {"zero", 0.0, R + QStringLiteral("0.00"), QStringLiteral("0")},
        MoneyCase {"negativeZero", -0.0, R + QStringLiteral("0.00"), QStringLiteral("0")},
        MoneyCase {"lakhs", 1234567.8, R + QStringLiteral("12,34,567.80"), QStringLiteral("12,34,567.8")},
        MoneyCase {"crores", 12345678.9, R + QStringLiteral("1,23,45,678.90"),
                   QStringLiteral("1,23,45,678.9")},
        MoneyCase {"roundsUpToThousand", 999.999, R + QStringLiteral("1,000.00"), QStringLiteral("999.999")},
        MoneyCase {"hundred", 100.0, R + QStringLiteral("100.00"), QStringLiteral("100")},
        MoneyCase {"negativeHalf", -0.5, QStringLiteral("-") + R + QStringLiteral("0.50"),
                   QStringLiteral("-0.5")},
        MoneyCase {"negativeThousands", -1234.5, QStringLiteral("-") + R + QStringLiteral("1,234.50"),
                   QStringLiteral("-1,234.5")},
        MoneyCase {"halfPaisaRoundsAway", 0.005, R + QStringLiteral("0.01"), QStringLiteral("0.005")},
        MoneyCase {"writtenFiveRoundsUp", 1.005, R + QStringLiteral("1.01"), QStringLiteral("1.005")},
        // A negative that rounds to nothing carries no sign.
        MoneyCase {"tinyNegative", -0.004, R + QStringLiteral("0.00"), QStringLiteral("-0.004")},
        MoneyCase {"tinierNegative", -0.0004, R + QStringLiteral("0.00"), QStringLiteral("0")},
        MoneyCase {"qtyRounding", 0.12345, R + QStringLiteral("0.12"), QStringLiteral("0.123")},
        MoneyCase {"qtyLakh", 100000.0, R + QStringLiteral("1,00,000.00"), QStringLiteral("1,00,000")},
        MoneyCase {"qtyFraction", 1000.25, R + QStringLiteral("1,000.25"), QStringLiteral("1,000.25")},
        // Large values keep every digit; ties written with a final 5 round away from zero although the
        // double lies just below them.
        MoneyCase {"largeNegativeWhole", -665216467484.0,
                   QStringLiteral("-") + R + QStringLiteral("6,65,21,64,67,484.00"),
                   QStringLiteral("-6,65,21,64,67,484")},
        MoneyCase {"largeWithPaise", 642548583.98, R + QStringLiteral("64,25,48,583.98"),
                   QStringLiteral("64,25,48,583.98")},
        MoneyCase {"trillionsWithPaise", 1234567890123.45, R + QStringLiteral("12,34,56,78,90,123.45"),
                   QStringLiteral("12,34,56,78,90,123.45")},
        MoneyCase {"belowTenTrillion", 9999999999999.99, R + QStringLiteral("99,99,99,99,99,999.99"),
                   QStringLiteral("99,99,99,99,99,999.99")},
        MoneyCase {"tenTrillion", 1e13, R + QStringLiteral("1,00,00,00,00,00,000.00"),
                   QStringLiteral("1,00,00,00,00,00,000")},
        MoneyCase {"writtenTieBelowInBinary", 2.675, R + QStringLiteral("2.68"), QStringLiteral("2.675")},
        MoneyCase {"writtenTieAboveInBinary", 8.345, R + QStringLiteral("8.35"), QStringLiteral("8.345")},
        MoneyCase {"negativeTie", -0.045, QStringLiteral("-") + R + QStringLiteral("0.05"),
                   QStringLiteral("-0.045")},
        MoneyCase {"qtyTie", 1.0005, R + QStringLiteral("1.00"), QStringLiteral("1.001")},
        MoneyCase {"carryThroughEveryDigit", 99999.995, R + QStringLiteral("1,00,000.00"),
                   QStringLiteral("99,999.995")},
        MoneyCase {"justBelowATie", 1.00499999, R + QStringLiteral("1.00"), QStringLiteral("1.005")}),
    [](const auto &info) { return std::string(info.param.name); });

// With a foreign symbol the digits go in threes and the minus follows the symbol, unlike money,
// which puts it in front. The rupee symbol, or no symbol at all, gives the same text as money.
TEST(Format, MoneyInForeignCurrency)
{
    EXPECT_EQ(moneyIn(QStringLiteral("$"), 1234.5), QStringLiteral("$ 1,234.50"));
    EXPECT_EQ(moneyIn(QStringLiteral("\u20AC"), -7.0), QStringLiteral("\u20AC -7.00"));
    EXPECT_EQ(moneyIn(QStringLiteral("$"), 1234567.0), QStringLiteral("$ 1,234,567.00"));
    EXPECT_EQ(moneyIn(QStringLiteral("\u20B9"), 1234567.8), money(1234567.8));
    EXPECT_EQ(moneyIn(std::nullopt, 12.0), money(12.0));
    EXPECT_EQ(moneyIn(std::nullopt, std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(moneyIn(QStringLiteral("$"), std::nullopt), QStringLiteral("-"));
}

TEST(Format, Dates)
{
    // A date with a time keeps its own day, even one minute before midnight.
    EXPECT_EQ(isoDate(QDateTime(QDate(2025, 3, 5), QTime(23, 59))), QStringLiteral("2025-03-05"));
    // The year is padded to four digits, so 987 becomes 0987.
    EXPECT_EQ(isoDate(QDate(987, 1, 9)), QStringLiteral("0987-01-09"));
    EXPECT_EQ(displayDate(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(displayDate(QStringLiteral("2024-12-31")), QStringLiteral("31/12/2024"));
    // The date fields as written, no time-zone shift even late in the day in UTC.
    EXPECT_EQ(displayDate(QStringLiteral("2025-04-01T23:15:00Z")), QStringLiteral("01/04/2025"));
    EXPECT_EQ(displayDate(QStringLiteral("2025-04-01T10:15:00.123+05:30")), QStringLiteral("01/04/2025"));
    // Text that is no ISO date is an error, not a "-": a day-first date, a day the calendar does
    // not have and an empty string all throw. Only a missing value gives the dash.
    EXPECT_THROW(displayDate(QStringLiteral("31/12/2024")), FormatError);
    EXPECT_THROW(displayDate(QStringLiteral("2024-02-30")), FormatError);
    EXPECT_THROW(displayDate(QString()), FormatError);
}

// One text and the number expected from it. An empty value means the text is refused, which
// differs from reading it as 0.
struct ParseCase
{
    const char *name;
    QString text;
    std::optional<double> value;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseTable : public ::testing::TestWithParam<ParseCase>
{ };

TEST_P(ParseTable, ParseNum)
{
    // Compares optionals, so a refused text and a parsed 0.0 could not pass for each other.
    EXPECT_EQ(parseNum(GetParam().text), GetParam().value);
}

// Commas and outer blanks are read past whatever the size of the groups, so both 1,000 and
// 1,23,456.50 are accepted. What remains must be a decimal number to its end: "12abc" is refused,
// not cut to 12. Hex, "inf" and "nan" are refused too, although C's strtod would take them.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTable,
    ::testing::Values(ParseCase {"blanks", QStringLiteral("   "), std::nullopt},
                      ParseCase {"loneComma", QStringLiteral(","), std::nullopt},
                      ParseCase {"negative", QStringLiteral("-3"), -3.0},
                      ParseCase {"groupedWithBlanks", QStringLiteral("  1,000 "), 1000.0},
                      ParseCase {"indianGrouping", QStringLiteral("1,23,456.50"), 123456.5},
                      ParseCase {"exponent", QStringLiteral("1.5e3"), 1500.0},
                      ParseCase {"leadingPoint", QStringLiteral(".5"), 0.5},
                      ParseCase {"letters", QStringLiteral("12abc"), std::nullopt},
                      ParseCase {"twoPoints", QStringLiteral("1.2.3"), std::nullopt},
                      ParseCase {"hex", QStringLiteral("0x10"), std::nullopt},
                      ParseCase {"infinity", QStringLiteral("inf"), std::nullopt},
                      ParseCase {"nan", QStringLiteral("nan"), std::nullopt},
                      // The same rule as the number validator: a rupee sign is read past.
                      ParseCase {"rupeeSign", QStringLiteral("\u20B9 100"), 100.0},
                      ParseCase {"rupeeOnly", QStringLiteral("\u20B9"), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// The text carries no grouping and no trailing zeros, and must parse to the very same double.
TEST(Format, NumTextReadsBack)
{
    EXPECT_EQ(numText(std::nullopt), QString());
    EXPECT_EQ(numText(7.0), QStringLiteral("7"));
    EXPECT_EQ(numText(120.0), QStringLiteral("120"));
    EXPECT_EQ(numText(7.25), QStringLiteral("7.25"));
    EXPECT_EQ(numText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(numText(-2.5), QStringLiteral("-2.5"));
    // These values need many digits. 0.1 + 0.2 is not the double nearest to 0.3, so a text
    // shortened to "0.3" would read back as another number and fail the exact comparison.
    for (double v : {0.1 + 0.2, 1.0 / 3, 123456.789, -0.000123})
        EXPECT_EQ(parseNum(numText(v)), v) << numText(v).toStdString();
}

// Takes plain digits. 123456789 splits from the right into 789, then 56, 34 and 12; up to three
// digits stay as they are.
TEST(Format, IndianGrouping)
{
    EXPECT_EQ(groupIndian(QStringLiteral("999")), QStringLiteral("999"));
    EXPECT_EQ(groupIndian(QStringLiteral("1000")), QStringLiteral("1,000"));
    EXPECT_EQ(groupIndian(QStringLiteral("123456789")), QStringLiteral("12,34,56,789"));
}

} // namespace

namespace orvane {
namespace {

// Unlike displayDate, which throws on text it cannot read, this hands such text back unchanged,
// and empty text stays empty.
TEST(DisplayDateOr, ShowsADateAsDayMonthYearAndAnyOtherTextAsItIs)
{
    EXPECT_EQ(displayDateOr(QStringLiteral("2026-03-31")), QStringLiteral("31/03/2026"));
    EXPECT_EQ(displayDateOr(QStringLiteral("next week")), QStringLiteral("next week"));
    EXPECT_EQ(displayDateOr(QString()), QString());
}

} // namespace
} // namespace orvane

/*
 * Checks the rules behind links and key forms by calling the functions directly, with no window
 * and no service. The first part turns phone numbers into the form used in a WhatsApp address and
 * builds the chat link. The second decides which sign-in addresses may be opened, with a fake
 * opener recording what got through. The last covers the key form: what is required, what is
 * prefilled, which notes are shown and which values are handed over for sending.
 */
#include "features/integrations/key_form.h"
#include "integrations_backend.h"
#include "platform/url_opener.h"
#include "platform/whatsapp_link.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// ---- whatsappNumber ----

TEST(WhatsappNumber, KeepsOnlyNumbersWhatsappCanReach)
{
    // "98450 12345" loses its space, leaves ten digits and gets 91 in front. "+91 (98450)-12345"
    // strips down to twelve digits that already start with 91 and stays so. Eleven digits with a
    // leading zero are turned down, not repaired.
    const struct
    {
        const char *name;
        std::optional<QString> phone;
        std::optional<QString> expected;
    } cases[] = {
        {"tenDigitsWithSpaces", u"98450 12345"_s, u"919845012345"_s},
        {"plusNinetyOneDashesAndBrackets", u"+91 (98450)-12345"_s, u"919845012345"_s},
        {"twelveStartingWith91", u"919845012345"_s, u"919845012345"_s},
        {"leadingZeroElevenDigits", u"09845012345"_s, std::nullopt},
        {"twelveNotStartingWith91", u"449845012345"_s, std::nullopt},
        {"empty", u""_s, std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(whatsappNumber(c.phone), c.expected) << c.name;
}

TEST(WhatsappLink, CarriesTheWholeMessageAsItsTextValue)
{
    // Holds the signs that have a meaning of their own in an address (#, &, ?, =), a line break
    // and a sign outside ASCII.
    const QString message = u"Dear Asha,\ninvoice #12 & more? Pay: https://p.example/l?a=1&b=2 ₹500"_s;
    const QUrl url = whatsappChatUrl(u"919845012345"_s, message);
    EXPECT_EQ(url.scheme(), u"https"_s);
    EXPECT_EQ(url.host(), u"wa.me"_s);
    EXPECT_EQ(url.path(), u"/919845012345"_s);
    EXPECT_TRUE(url.fragment().isEmpty()) << "a # in the message must not end the address";
    // Left unencoded, the "& more" and "&b=2" in the message would split it into several items,
    // and WhatsApp would get only the beginning.
    EXPECT_EQ(QUrlQuery(url).queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(QUrlQuery(url).queryItemValue(u"text"_s, QUrl::FullyDecoded), message);
}

// ---- The sign-in allow-list ----

TEST(SignInPage, OnlyHttpsToAListedHostIsOpened)
{
    const QStringList hosts {u"accounts.google.com"_s};
    // The host must match as a whole: "accounts.google.com.evil.example" merely begins with the
    // listed name, and in the address with @ the listed name is user info while the host is
    // evil.example. Port 8443 is refused although scheme and host both fit.
    const struct
    {
        const char *name;
        QString address;
        bool allowed;
    } cases[] = {
        {"googleSignIn", u"https://accounts.google.com/o/oauth2/v2/auth?state=1"_s, true},
        {"hostInCapitals", u"https://ACCOUNTS.google.com/x"_s, true},
        {"plainHttp", u"http://accounts.google.com/x"_s, false},
        {"localFile", u"file:///C:/Windows/System32/calc.exe"_s, false},
        {"uncPath", u"file://server/share/run.exe"_s, false},
        {"backslashUnc", u"\\\\server\\share\\run.exe"_s, false},
        {"customScheme", u"ms-settings:privacy"_s, false},
        {"lookAlikeHost", u"https://accounts.google.com.evil.example/x"_s, false},
        {"userInfoTrick", u"https://accounts.google.com@evil.example/x"_s, false},
        {"otherPort", u"https://accounts.google.com:8443/x"_s, false},
        {"empty", QString(), false},
    };
    for (const auto &c : cases) {
        test::FakeUrlOpener opener;
        // The return value and the opener are both checked, so a refusal that still opened the
        // address would fail.
        EXPECT_EQ(openSignInPage(opener, c.address, hosts), c.allowed) << c.name;
        if (c.allowed) {
            ASSERT_EQ(opener.opened.size(), 1) << c.name;
            // Holds for the address in capitals too, because QUrl keeps hosts in lower case.
            EXPECT_EQ(opener.opened.first().host(), u"accounts.google.com"_s) << c.name;
        } else {
            EXPECT_TRUE(opener.opened.isEmpty()) << c.name;
        }
    }
}

// ---- The key form's rules ----

IntegrationField field(const QString &key, bool secret, bool required, std::optional<QString> stored = {},
                       std::optional<QStringList> options = {}, const QString &value = {})
{
    IntegrationField f;
    f.key = key;
    // The label differs from the key on purpose: "TOKEN is required" shows that messages are built
    // from the label.
    f.label = key.toUpper();
    f.secret = secret;
    f.required = required;
    f.stored = std::move(stored);
    f.options = std::move(options);
    f.value = value;
    return f;
}

TEST(KeyForm, RequiredFieldsChoicesAndStoredSecrets)
{
    // A stored secret may stay empty; a required one without a marker may not; a plain field is judged
    // trimmed.
    EXPECT_EQ(key_form::textProblem(field(u"token"_s, true, true, u"••••9876"_s), QString()), std::nullopt);
    // Blanks do not count as a value, and there is no stored one to fall back on.
    EXPECT_EQ(key_form::textProblem(field(u"token"_s, true, true), u"   "_s), u"TOKEN is required"_s);
    // The stored "x" does not help here, because only a secret may be left empty on the strength
    // of a stored value.
    EXPECT_EQ(key_form::textProblem(field(u"id"_s, false, true, u"x"_s), u" "_s), u"ID is required"_s);
    EXPECT_EQ(key_form::textProblem(field(u"id"_s, false, false), QString()), std::nullopt);
    EXPECT_EQ(key_form::noteOf(field(u"token"_s, true, true, u"••••9876"_s)),
              u"Saved (••••9876). Leave empty to keep it."_s);
    // The field does carry a value, "leak", and it must still not reach the form.
    EXPECT_EQ(key_form::initialText(field(u"token"_s, true, true, std::nullopt, std::nullopt, u"leak"_s)),
              QString())
        << "a secret is never prefilled";

    // A stored choice outside the options opens with nothing chosen and must then be chosen.
    const IntegrationField env =
        field(u"env"_s, false, true, {}, QStringList {u"sandbox"_s, u"production"_s}, u"staging"_s);
    // "staging" is neither "sandbox" nor "production", so preselecting it or silently taking
    // another option would both be wrong.
    EXPECT_EQ(key_form::initialChoice(env), std::nullopt);
    EXPECT_EQ(key_form::choiceProblem(env, QString()), u"Choose ENV"_s);
    EXPECT_EQ(
        key_form::initialChoice(field(u"env"_s, false, true, {}, QStringList {u"sandbox"_s}, u"sandbox"_s)),
        u"sandbox"_s);

    // Both fields have the same flags and differ only in key and label, so being secret does not
    // by itself decide the number of lines.
    EXPECT_TRUE(key_form::isMultiLine(field(u"publicKey"_s, true, false)));
    EXPECT_FALSE(key_form::isMultiLine(field(u"token"_s, true, false)));

    // Values go as typed, choices after the texts.
    const QList<IntegrationField> fields {env, field(u"id"_s, false, true), field(u"token"_s, true, true)};
    // Texts and choices come in as separate maps and go out as one, keyed by field.
    const QMap<QString, QString> values = key_form::valuesOf(
        fields, {{u"id"_s, u"  12 34  "_s}, {u"token"_s, QString()}}, {{u"env"_s, u"sandbox"_s}});
    EXPECT_EQ(values.value(u"id"_s), u"  12 34  "_s);
    EXPECT_EQ(values.value(u"token"_s), QString());
    // Needed beside the check above, since QMap::value also gives an empty text for a key that is
    // not there.
    EXPECT_TRUE(values.contains(u"token"_s)) << "an empty secret is sent, to keep the stored one";
    EXPECT_EQ(values.value(u"env"_s), u"sandbox"_s);
}

TEST(KeyForm, TestNumbers)
{
    // Spaces, brackets, hyphens and a leading + are accepted between the digits, a dot or a letter
    // is not. Six digits are too few and 21 too many; the exact limits lie between the cases and
    // are not fixed here. An empty text has its own message.
    const struct
    {
        const char *text;
        std::optional<QString> problem;
    } cases[] = {
        {"+91 (98450) 123-45", std::nullopt},
        {"  9845012345  ", std::nullopt},
        {"", u"Mobile number is required"_s},
        {"123456", u"Mobile number must be a phone number, like +91 98765 43210"_s},
        {"123456789012345678901", u"Mobile number must be a phone number, like +91 98765 43210"_s},
        {"98450 1234a", u"Mobile number must be a phone number, like +91 98765 43210"_s},
        {"98450.12345", u"Mobile number must be a phone number, like +91 98765 43210"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(key_form::testNumberProblem(QString::fromUtf8(c.text)), c.problem) << c.text;
}

} // namespace
} // namespace orvane

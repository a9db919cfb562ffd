/*
 * Drives the development server through its HTTP routes to check sign-in, tokens, registration,
 * switching between companies and password changes. A test gets a token by signing in or
 * registering, passes it to later calls, and decodes its payload to see which company it is bound
 * to. Refusals are checked by status and message, and often by a later call showing that nothing
 * changed. The last fixture makes the sign-in's read throw, to show that the answer still comes
 * and the service keeps running.
 */
#include "devserver_fixture.h"

#include <QFile>
#include <QJsonDocument>

#include <atomic>
#include <stdexcept>

namespace orvane::test {
namespace {

using AuthTest = DevServerTest;

QJsonObject credentials(const QString &email, const QString &password)
{
    return QJsonObject {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
}

// --- Sign-in and the session
// --------------------------------------------------------------------------------

TEST_F(AuthTest, SignInAnswersATokenCarryingTheFirmAndTheUserThatMeConfirms)
{
    const Answer login = call("POST", QStringLiteral("/auth/login"), {}, credentials(kOwner, kDemoPassword));
    ASSERT_EQ(login.status, 200);
    const QString token = login.object().value(QStringLiteral("accessToken")).toString();
    const QJsonObject user = login.object().value(QStringLiteral("user")).toObject();
    EXPECT_EQ(user.value(QStringLiteral("role")).toString(), QStringLiteral("owner"));
    // The default of true makes a missing "master" field fail the check; with the usual default of
    // false, its absence would pass unnoticed.
    EXPECT_EQ(user.value(QStringLiteral("master")).toBool(true), false);
    const QString firmId =
        user.value(QStringLiteral("firm")).toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(user.value(QStringLiteral("firm")).toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Demo Traders"));

    const QJsonObject payload = tokenPayload(token);
    EXPECT_EQ(payload.value(QStringLiteral("firmId")).toString(), firmId);
    EXPECT_EQ(payload.value(QStringLiteral("sub")).toString(), user.value(QStringLiteral("id")).toString());

    const Answer me = call("GET", QStringLiteral("/auth/me"), token);
    ASSERT_EQ(me.status, 200);
    // The whole object is compared, so /auth/me has to give the same user, firm included, as the
    // sign-in did. A field added to one answer must be added to the other.
    EXPECT_EQ(me.object(), user);
}

TEST_F(AuthTest, RefusedSignInsSayTheSameWhateverWasWrong)
{
    struct Case
    {
        const char *name;
        QString path;
        QString email;
        QString password;
    };
    // The last two cases use a correct e-mail and password on the other kind of sign-in's path.
    // The case with a leading blank shows that a password is compared as typed, not trimmed.
    const Case cases[] = {
        {"wrong password", QStringLiteral("/auth/login"), kOwner, QStringLiteral("not-the-password")},
        {"unknown e-mail", QStringLiteral("/auth/login"), QStringLiteral("nobody@demo.local"), kDemoPassword},
        {"password with outer blanks", QStringLiteral("/auth/login"), kOwner,
         QLatin1Char(' ') + kDemoPassword},
        {"master through the business sign-in", QStringLiteral("/auth/login"), kMaster, kMasterPassword},
        {"business login through the master sign-in", QStringLiteral("/auth/master-login"), kOwner,
         kDemoPassword},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = call("POST", c.path, {}, credentials(c.email, c.password));
        // Status and message are the same in each case, so the answer does not tell whether the
        // address is known or which of the two values was wrong.
        EXPECT_EQ(answer.status, 401);
        EXPECT_EQ(answer.errorMessage(), QStringLiteral("Incorrect e-mail or password."));
        EXPECT_FALSE(answer.object().contains(QStringLiteral("accessToken")));
    }
}

TEST_F(AuthTest, EveryRouteRefusesAMissingOrBadToken)
{
    const QString token = ownerToken();
    QStringList parts = token.split(QLatin1Char('.'));
    // Another firm id in the payload under the original signature.
    QJsonObject payload = tokenPayload(token);
    payload.insert(QStringLiteral("firmId"), QStringLiteral("someone-else"));
    // The changed payload is encoded as the token's own parts are, in URL-safe Base64 without
    // padding. It therefore still reads as a well-formed token, and what no longer fits is the
    // signature in the third part.
    const QString forged = parts[0] + QLatin1Char('.')
        + QString::fromLatin1(QJsonDocument(payload)
                                  .toJson(QJsonDocument::Compact)
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QLatin1Char('.') + parts[2];

    // In order: no token, text without the three parts, a payload that does not match its
    // signature, and a token with its signature cut off.
    const QString badTokens[] = {QString(), QStringLiteral("garbage"), forged,
                                 parts[0] + QLatin1Char('.') + parts[1]};
    for (const QString &bad : badTokens) {
        // The list includes a platform route that serves the master console. A bad token gets 401
        // there as well, so the token is judged before any question of role.
        for (const QString &path : {QStringLiteral("/auth/me"), QStringLiteral("/parties"),
                                    QStringLiteral("/firm"), QStringLiteral("/platform/tenants")}) {
            SCOPED_TRACE(qPrintable(path + QStringLiteral(" with ") + bad.left(20)));
            const Answer answer = call("GET", path, bad);
            EXPECT_EQ(answer.status, 401);
            EXPECT_FALSE(answer.errorMessage().isEmpty());
        }
    }
}

// --- Registration
// -------------------------------------------------------------------------------------------

TEST_F(AuthTest, RegistrationMakesABusinessWithItsOwnerAndSignsIn)
{
    // The business name is sent with blanks around it and is expected back as "Kumar Stores", so
    // registration trims it before storing.
    const QString token = registerBusiness(QStringLiteral("new@shop.in"), QStringLiteral("  Kumar Stores "));
    ASSERT_FALSE(token.isEmpty());
    const Answer firm = call("GET", QStringLiteral("/firm"), token);
    ASSERT_EQ(firm.status, 200);
    EXPECT_EQ(firm.object().value(QStringLiteral("name")).toString(), QStringLiteral("Kumar Stores"));
    EXPECT_EQ(firm.object().value(QStringLiteral("stateCode")).toString(), QStringLiteral("29"));
    EXPECT_FALSE(firm.object().value(QStringLiteral("booksStartDate")).toString().isEmpty());
    // The token handed out by registration must already be bound to the new firm, since the calls
    // here use it without signing in again.
    EXPECT_EQ(tokenPayload(token).value(QStringLiteral("firmId")), firm.object().value(QStringLiteral("id")));
    // A new business starts empty: nothing of the demo company is visible.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), token).array().size(), 0);
    EXPECT_EQ(
        call("GET", QStringLiteral("/auth/me"), token).object().value(QStringLiteral("role")).toString(),
        QStringLiteral("owner"));
}

TEST_F(AuthTest, RegistrationRefusesBadInputAndTakenAddresses)
{
    // A body that would be accepted as it stands. Each case below replaces one field of it, so a
    // refusal can be put down to that field.
    const QJsonObject good {{QStringLiteral("firmName"), QStringLiteral("Shop")},
                            {QStringLiteral("stateCode"), QStringLiteral("27")},
                            {QStringLiteral("fullName"), QStringLiteral("Ravi")},
                            {QStringLiteral("email"), QStringLiteral("ravi@shop.in")},
                            {QStringLiteral("password"), QStringLiteral("long-enough-pw")}};
    struct Case
    {
        const char *name;
        QString key;
        QJsonValue value;
        int status;
    };
    const Case cases[] = {
        {"taken e-mail in another case", QStringLiteral("email"), QStringLiteral("OWNER@demo.local"), 409},
        {"short password", QStringLiteral("password"), QStringLiteral("short"), 400},
        {"password of blanks", QStringLiteral("password"), QStringLiteral("          "), 400},
        {"state code of letters", QStringLiteral("stateCode"), QStringLiteral("MH"), 400},
        {"no business name", QStringLiteral("firmName"), QStringLiteral("   "), 400},
        {"not an e-mail", QStringLiteral("email"), QStringLiteral("ravi"), 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject body = good;
        // insert() replaces the value under an existing key, so `body` keeps the other four valid
        // fields.
        body.insert(c.key, c.value);
        const Answer answer = call("POST", QStringLiteral("/auth/register"), {}, body);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_FALSE(answer.errorMessage().isEmpty());
    }
    // call() takes a QJsonObject, which can't hold malformed JSON, so the broken text goes through
    // callRaw().
    const Answer notJson =
        callRaw("POST", QStringLiteral("/auth/register"), {}, QByteArrayLiteral("{firmName:"));
    EXPECT_EQ(notJson.status, 400);
    EXPECT_EQ(notJson.errorMessage(), QStringLiteral("The request body is not valid JSON."));

    // None of the refused attempts left a login behind.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/login"), {},
                   credentials(QStringLiteral("ravi@shop.in"), QStringLiteral("long-enough-pw")))
                  .status,
              401);
}

// --- Companies and switching
// --------------------------------------------------------------------------------

TEST_F(AuthTest, OwnerAddsACompanySwitchesToItAndDeletesItByName)
{
    // This token stays bound to the demo company for the whole test. Switching hands out a second
    // token and leaves this one working, which is why it can still list the companies and delete
    // the new one later.
    const QString token = ownerToken();
    const QString demoFirm = tokenPayload(token).value(QStringLiteral("firmId")).toString();
    const Answer created = call("POST", QStringLiteral("/firms"), token,
                                QJsonObject {{QStringLiteral("firmName"), QStringLiteral("Branch Two")},
                                             {QStringLiteral("stateCode"), QStringLiteral("27")}});
    ASSERT_EQ(created.status, 201);
    const QString newFirm = created.object().value(QStringLiteral("id")).toString();
    // Creating a company does not switch to it. The default of true makes a missing "current"
    // field fail here.
    EXPECT_FALSE(created.object().value(QStringLiteral("current")).toBool(true));

    const QJsonArray companies = call("GET", QStringLiteral("/firms"), token).array();
    ASSERT_EQ(companies.size(), 2);
    // "current" follows the token that asks: the demo company is marked, as `token` is bound to
    // it, and "Branch Two" is not.
    EXPECT_TRUE(companies[0].toObject().value(QStringLiteral("current")).toBool());
    EXPECT_FALSE(companies[1].toObject().value(QStringLiteral("current")).toBool());

    const Answer switched = call("POST", QStringLiteral("/auth/switch-firm"), token,
                                 QJsonObject {{QStringLiteral("firmId"), newFirm}});
    ASSERT_EQ(switched.status, 200);
    const QString newToken = switched.object().value(QStringLiteral("accessToken")).toString();
    EXPECT_EQ(tokenPayload(newToken).value(QStringLiteral("firmId")).toString(), newFirm);
    EXPECT_EQ(
        call("GET", QStringLiteral("/firm"), newToken).object().value(QStringLiteral("name")).toString(),
        QStringLiteral("Branch Two"));
    // The next sign-in opens the company used last.
    EXPECT_EQ(tokenPayload(ownerToken()).value(QStringLiteral("firmId")).toString(), newFirm);

    // The name in the body confirms the deletion. "Branch 2" is not the stored "Branch Two", so
    // the request is refused and the company must survive for the next call.
    const Answer wrongName = call("DELETE", QStringLiteral("/firms/") + newFirm, newToken,
                                  QJsonObject {{QStringLiteral("name"), QStringLiteral("Branch 2")}});
    EXPECT_EQ(wrongName.status, 400);
    // Blanks around the confirming name are ignored. The demo company's token is used, so a
    // company can be deleted by its owner without being the current one.
    const Answer deleted = call("DELETE", QStringLiteral("/firms/") + newFirm, token,
                                QJsonObject {{QStringLiteral("name"), QStringLiteral(" Branch Two ")}});
    EXPECT_EQ(deleted.status, 200);
    // The second token names a company that no longer exists, so it is refused as a bad token
    // would be, with 401.
    EXPECT_EQ(call("GET", QStringLiteral("/firm"), newToken).status, 401);
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), token).array().size(), 1);
    // The company used last is gone, so the next sign-in falls back to the one that is left
    // instead of failing.
    EXPECT_EQ(tokenPayload(ownerToken()).value(QStringLiteral("firmId")).toString(), demoFirm);
}

// Three kinds of refusal: a switch into a foreign company is 403, its deletion by a stranger is
// 404 as if it did not exist, and its deletion by the company's own salesman is 403. The right
// name is sent both times, so the name is not what stops them.
TEST_F(AuthTest, NobodySwitchesIntoOrDeletesACompanyTheyDoNotOwn)
{
    const QString stranger = registerBusiness(QStringLiteral("stranger@shop.in"));
    const QString demoFirm = tokenPayload(ownerToken()).value(QStringLiteral("firmId")).toString();
    EXPECT_EQ(call("POST", QStringLiteral("/auth/switch-firm"), stranger,
                   QJsonObject {{QStringLiteral("firmId"), demoFirm}})
                  .status,
              403);
    EXPECT_EQ(call("DELETE", QStringLiteral("/firms/") + demoFirm, stranger,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Demo Traders")}})
                  .status,
              404);
    EXPECT_EQ(call("DELETE", QStringLiteral("/firms/") + demoFirm, salesmanToken(),
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Demo Traders")}})
                  .status,
              403);
    EXPECT_EQ(call("GET", QStringLiteral("/firm"), ownerToken()).status, 200);
}

// --- Passwords
// ----------------------------------------------------------------------------------------------

TEST_F(AuthTest, ChangingThePasswordNeedsTheCurrentOneAndReplacesIt)
{
    const QString token = ownerToken();
    const QJsonObject wrong {{QStringLiteral("currentPassword"), QStringLiteral("nope")},
                             {QStringLiteral("newPassword"), QStringLiteral("brand-new-password")}};
    // A wrong current password is a 400, not a 401: the token was accepted and the body is at
    // fault. The correct change below relies on this attempt having altered nothing.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/change-password"), token, wrong).status, 400);

    const QJsonObject right {{QStringLiteral("currentPassword"), kDemoPassword},
                             {QStringLiteral("newPassword"), QStringLiteral("brand-new-password")}};
    EXPECT_EQ(call("POST", QStringLiteral("/auth/change-password"), token, right).status, 200);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/login"), {}, credentials(kOwner, kDemoPassword)).status,
              401);
    EXPECT_FALSE(signIn(kOwner, QStringLiteral("brand-new-password")).isEmpty());
}

TEST_F(AuthTest, PasswordsAreStoredOnlyAsDigests)
{
    QByteArray bytes;
    // SQLite's write-ahead log can hold committed pages that are not yet in the main file, so both
    // are searched. A file that can't be opened is skipped.
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        QFile file(databasePath() + suffix);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    // Without this, the two checks for absent passwords would pass on no bytes at all. The search
    // for the digest's prefix below serves the same end: it shows that stored logins are among the
    // bytes.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains(kDemoPassword.toUtf8()));
    EXPECT_FALSE(bytes.contains(kMasterPassword.toUtf8()));
    EXPECT_TRUE(bytes.contains("pbkdf2-sha256$"));
}

// A sign-in that writes nothing is answered from a read on the service's thread, inside a queued call: a
// failure as its read began (outside the code that caught failures) ended the whole service. The sign-in goes
// on to the thread of writes instead, and the service goes on.
class FailingSignInReadTest : public DevServerTest
{
protected:
    FailingSignInReadTest()
    {
        // Set in the constructor, which GoogleTest runs before SetUp(). The hook counts its calls
        // and then throws, standing in for a read that fails as it begins.
        m_limits.signInReadBegun = [this] {
            ++m_failedReads;
            throw std::runtime_error("disk I/O error");
        };
    }

    // Atomic because the hook runs on the service's thread while the test's body reads the count.
    std::atomic<int> m_failedReads {0};
};

TEST_F(FailingSignInReadTest, ASignInWhoseReadFailsIsAnsweredByTheWritesAndTheServiceGoesOn)
{
    // Two rounds, because the first failure could answer its own request and still leave the
    // service broken for the next one.
    for (int i = 0; i < 2; ++i) {
        const QString token = ownerToken();
        ASSERT_FALSE(token.isEmpty());
        EXPECT_EQ(call("GET", QStringLiteral("/firm"), token).status, 200);
    }
    // One failed read for each of the two sign-ins, which proves that the tokens came by the other
    // way. It is checked before the wrong password below is sent, as that sign-in may add to the
    // count.
    EXPECT_EQ(m_failedReads, 2);
    // The fallback has to check the password too: after a failed read, a wrong one is still
    // refused with 401.
    const Answer wrong = call("POST", QStringLiteral("/auth/login"), {},
                              QJsonObject {{QStringLiteral("email"), kOwner},
                                           {QStringLiteral("password"), QStringLiteral("not-the-password")}});
    EXPECT_EQ(wrong.status, 401);
}

} // namespace
} // namespace orvane::test

/*
 * Checks over HTTP which session tokens are refused with 401 after a password, role, membership or
 * account change, and which go on working. The parameterized tests build the same set of salesman
 * tokens, apply one change through a function pointer, then try each token again. The fixture's
 * fields carry the tokens and ids from the setup to the change functions, so the setup has to run
 * first. The remaining tests work on the owner's own tokens: successive password changes, a
 * restart of the service, and altered spellings of a valid token.
 */
#include "devserver_fixture.h"

#include <algorithm>

namespace orvane::test {
namespace {

// --- Ending sessions
// ----------------------------------------------------------------------------------------
// The salesman holds two tokens for the demo company and one for the owner's second company; after each
// change only the tokens the change keeps may still be used.

class SessionsTest;

// One row of the parameterized test: a change to make and what becomes of the token `first`. The
// tokens `second` and `otherCompany` have no flag, since the test expects 401 for them in every
// row.
struct EndCase
{
    // Doubles as the suffix of the generated test name, so it must be unique and hold only
    // letters, digits and underscores.
    const char *name;
    void (*act)(SessionsTest &test);
    bool firstTokenSurvives; // the token the salesman made the change with, when he made it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of EndCase;
// without it a failing parameter would be shown as raw bytes.
void PrintTo(const EndCase &c, std::ostream *os)
{
    *os << c.name;
}

// The change functions are free functions, not members, so what they use has to be public: the
// using-declarations re-export the base's helpers, and the fields below are public too.
class SessionsTest : public DevServerTest, public ::testing::WithParamInterface<EndCase>
{
public:
    using DevServerTest::call;
    using DevServerTest::kDemoPassword;
    using DevServerTest::masterToken;

    void givenSalesmanSessions()
    {
        owner = ownerToken();
        demoFirm = tokenPayload(owner).value(QStringLiteral("firmId")).toString();
        const Answer branch = call("POST", QStringLiteral("/firms"), owner,
                                   QJsonObject {{QStringLiteral("firmName"), QStringLiteral("Branch Two")},
                                                {QStringLiteral("stateCode"), QStringLiteral("27")}});
        ASSERT_EQ(branch.status, 201);
        const QString branchFirm = branch.object().value(QStringLiteral("id")).toString();
        // The user is added with a token for the branch, which puts the salesman's email in that
        // company as well; switchFirm(second, branchFirm) below depends on it.
        const QString inBranch = switchFirm(owner, branchFirm);
        ASSERT_EQ(call("POST", QStringLiteral("/users"), inBranch,
                       QJsonObject {{QStringLiteral("fullName"), QStringLiteral("Sales")},
                                    {QStringLiteral("email"), kSalesman},
                                    {QStringLiteral("password"), QStringLiteral("unused-password")},
                                    {QStringLiteral("role"), QStringLiteral("salesman")}})
                      .status,
                  201);
        // Two separate sign-ins: one token can make the change while the other shows what happens
        // to a session that took no part in it.
        first = salesmanToken();
        second = salesmanToken();
        salesmanId = tokenPayload(first).value(QStringLiteral("sub")).toString();
        otherCompany = switchFirm(second, branchFirm);
        ASSERT_FALSE(otherCompany.isEmpty());
        // All three tokens must work beforehand, or a 401 after the change would prove nothing.
        for (const QString &token : {first, second, otherCompany})
            ASSERT_EQ(call("GET", QStringLiteral("/auth/me"), token).status, 200);
    }

    QString owner;
    QString demoFirm;
    QString salesmanId;
    QString first;
    QString second;
    QString otherCompany;
};

// Sent with `first`, which makes it the token expected to survive; `second` belongs to the same
// user and still ends.
void changeOwnPassword(SessionsTest &t)
{
    ASSERT_EQ(t.call("POST", QStringLiteral("/auth/change-password"), t.first,
                     QJsonObject {{QStringLiteral("currentPassword"), SessionsTest::kDemoPassword},
                                  {QStringLiteral("newPassword"), QStringLiteral("brand-new-password")}})
                  .status,
              200);
}

void masterResetsPassword(SessionsTest &t)
{
    ASSERT_EQ(t.call("POST",
                     QStringLiteral("/platform/tenants/") + t.demoFirm + QStringLiteral("/users/")
                         + t.salesmanId + QStringLiteral("/reset-password"),
                     t.masterToken())
                  .status,
              200);
}

void ownerChangesRole(SessionsTest &t)
{
    ASSERT_EQ(t.call("PATCH", QStringLiteral("/users/") + t.salesmanId, t.owner,
                     QJsonObject {{QStringLiteral("role"), QStringLiteral("accountant")}})
                  .status,
              200);
}

// The owner's token is for the demo company, so that is the membership removed, yet the test
// expects the salesman's branch token to end as well.
void ownerRemovesFromDemo(SessionsTest &t)
{
    ASSERT_EQ(t.call("DELETE", QStringLiteral("/users/") + t.salesmanId, t.owner).status, 200);
}

// The account is enabled again before the tokens are tried, so a 401 afterwards means they were
// ended for good and not just refused while the account was disabled.
void masterDisablesAndEnables(SessionsTest &t)
{
    const QString path =
        QStringLiteral("/platform/tenants/") + t.demoFirm + QStringLiteral("/users/") + t.salesmanId;
    const QString master = t.masterToken();
    ASSERT_EQ(t.call("PATCH", path, master, QJsonObject {{QStringLiteral("disabled"), true}}).status, 200);
    ASSERT_EQ(t.call("PATCH", path, master, QJsonObject {{QStringLiteral("disabled"), false}}).status, 200);
}

TEST_P(SessionsTest, AChangeEndsTheTokensItShould)
{
    givenSalesmanSessions();
    GetParam().act(*this);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), first).status,
              GetParam().firstTokenSurvives ? 200 : 401);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), second).status, 401);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), otherCompany).status, 401);
    // A write with a token used just before the change is refused too, and stores nothing.
    EXPECT_EQ(call("POST", QStringLiteral("/parties"), second,
                   QJsonObject {{QStringLiteral("name"), QStringLiteral("Written After The Change")}})
                  .status,
              401);
    // Read with the owner's token, which is for the same company as `second`, so a party stored by
    // the refused write would show up here.
    const QJsonArray parties = call("GET", QStringLiteral("/parties"), owner).array();
    EXPECT_TRUE(std::none_of(parties.begin(), parties.end(), [](const QJsonValue &party) {
        return party.toObject().value(QStringLiteral("name")).toString()
            == QLatin1String("Written After The Change");
    }));
    // The owner's own session is untouched.
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), owner).status, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SessionsTest,
    ::testing::Values(EndCase {"PasswordChangeKeepsOnlyTheChangingToken", changeOwnPassword, true},
                      EndCase {"MasterReset", masterResetsPassword, false},
                      EndCase {"RoleChange", ownerChangesRole, false},
                      EndCase {"Removal", ownerRemovesFromDemo, false},
                      EndCase {"DisableThenEnable", masterDisablesAndEnables, false}),
    [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

using TokenRulesTest = DevServerTest;

TEST_F(TokenRulesTest, ASessionStartedAfterTheChangeWorksAndTheKeptTokenEndsAtTheNextChange)
{
    const QString a = ownerToken();
    const QString b = ownerToken();
    const QJsonObject change {{QStringLiteral("currentPassword"), kDemoPassword},
                              {QStringLiteral("newPassword"), QStringLiteral("brand-new-password")}};
    ASSERT_EQ(call("POST", QStringLiteral("/auth/change-password"), a, change).status, 200);
    // Signed in straight after the change, with no pause: the service has to tell this token from
    // `b`, issued shortly before it.
    const QString c = signIn(kOwner, QStringLiteral("brand-new-password"));
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), c).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), a).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), b).status, 401);

    // A second change made with the newer token ends the one kept the first time.
    const QJsonObject back {{QStringLiteral("currentPassword"), QStringLiteral("brand-new-password")},
                            {QStringLiteral("newPassword"), QStringLiteral("third-password-1")}};
    ASSERT_EQ(call("POST", QStringLiteral("/auth/change-password"), c, back).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), c).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), a).status, 401);
    // A failed attempt changes nothing.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/change-password"), c, back).status, 400);
    // The repeated request still gives "brand-new-password" as the current password, which the
    // second change replaced, hence the 400; `c` must outlive it.
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), c).status, 200);
}

// Both outcomes are checked after the restart: `b` must not come back to life, and `a` must not be
// lost with it.
TEST_F(TokenRulesTest, EndedTokensStayEndedAfterARestart)
{
    const QString a = ownerToken();
    const QString b = ownerToken();
    ASSERT_EQ(call("POST", QStringLiteral("/auth/change-password"), a,
                   QJsonObject {{QStringLiteral("currentPassword"), kDemoPassword},
                                {QStringLiteral("newPassword"), QStringLiteral("brand-new-password")}})
                  .status,
              200);
    restartService();
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), a).status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), b).status, 401);
}

// Base64url can spell the same bytes in more than one way, so a lenient decoder would accept these
// variants as the same signature; the service must take just the spelling it issued.
TEST_F(TokenRulesTest, AnotherSpellingOfAValidTokenIsRefusedOnTheWire)
{
    const QString token = ownerToken();
    ASSERT_EQ(call("GET", QStringLiteral("/auth/me"), token).status, 200);
    const QString signature = token.section(QLatin1Char('.'), 2);
    QString spareBits = signature;
    static const QLatin1String alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    // A 32-byte signature takes 43 characters, and the last, at index 42, carries 4 bits of data
    // and 2 spare zero bits. Its alphabet index is thus a multiple of 4, at most 60, so adding 1
    // stays in range and sets a spare bit only: "E" (4, 000100) becomes "F" (5, 000101), which
    // decodes to the same bytes.
    spareBits[42] = QLatin1Char(alphabet[alphabet.indexOf(signature[42]) + 1]);
    const QString head = token.section(QLatin1Char('.'), 0, 1) + QLatin1Char('.');
    for (const QString &other : QStringList {token + QLatin1Char('='), head + spareBits}) {
        SCOPED_TRACE(qPrintable(other.right(4)));
        EXPECT_EQ(call("GET", QStringLiteral("/auth/me"), other).status, 401);
    }
}

} // namespace
} // namespace orvane::test

/*
 * Exercises the master administrator's console through the dev server's API: who may reach it,
 * signing up and searching businesses, managing their logins, and the audit log. Tests take tokens
 * for the master, the demo company's owner and its salesman from the fixture, and read firm and
 * user ids out of the token payloads to build console paths. Many checks come in pairs, such as
 * the master against a firm's login or the state before and after a change. The audit test expects
 * an exact list of actions, so an extra master action in it changes the result.
 */
#include "devserver_fixture.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>

#include <string>
#include <utility>

namespace orvane::test {
namespace {

using PlatformTest = DevServerTest;

// A complete sign-up body in which only the owner's email varies. The name and password are fixed
// because tests search for the one and sign in with the other.
QJsonObject newBusiness(const QString &email)
{
    return QJsonObject {{QStringLiteral("firmName"), QStringLiteral("Lakshmi Textiles")},
                        {QStringLiteral("stateCode"), QStringLiteral("33")},
                        {QStringLiteral("ownerName"), QStringLiteral("Lakshmi")},
                        {QStringLiteral("ownerEmail"), email},
                        {QStringLiteral("ownerPassword"), QStringLiteral("owner-password-1")}};
}

// Returns the first entry whose `key` holds exactly `value`. Without a match the object is empty,
// so a check on it reads defaults such as "" or 0 rather than crashing.
QJsonObject findByKey(const QJsonArray &list, const QString &key, const QString &value)
{
    for (const QJsonValue &entry : list) {
        if (entry.toObject().value(key).toString() == value)
            return entry.toObject();
    }
    return {};
}

// --- Who reaches the console
// --------------------------------------------------------------------------------

TEST_F(PlatformTest, OnlyTheMasterReachesThePlatformAndTheMasterReachesNoFirm)
{
    const QString master = masterToken();
    const QJsonObject me = call("GET", QStringLiteral("/auth/me"), master).object();
    EXPECT_TRUE(me.value(QStringLiteral("master")).toBool());
    // isNull() is true only for a field that is present and null; a missing one would be Undefined
    // and fail here.
    EXPECT_TRUE(me.value(QStringLiteral("firm")).isNull());
    // A payload with no firmId and one with an empty firmId both read as an empty string, so
    // either form passes.
    EXPECT_EQ(tokenPayload(master).value(QStringLiteral("firmId")).toString(), QString());

    // Both roles are tried because being the owner of a firm must give no more access to the
    // console than being its salesman.
    for (const QString &token : {ownerToken(), salesmanToken()}) {
        EXPECT_EQ(call("GET", QStringLiteral("/platform/tenants"), token).status, 403);
        // `firmId` without a value asks for the entries of all businesses; the audit test below
        // uses the same form as the master.
        EXPECT_EQ(call("GET", QStringLiteral("/platform/audit?firmId&limit=500"), token).status, 403);
        // The body is one that the master could send with success, so the 403 can only come from
        // the login.
        EXPECT_EQ(
            call("POST", QStringLiteral("/platform/tenants"), token, newBusiness(QStringLiteral("x@y.in")))
                .status,
            403);
    }
    // The opposite direction: the master's token belongs to no firm, so the routes that serve a
    // firm's data refuse it.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), master).status, 403);
    EXPECT_EQ(call("GET", QStringLiteral("/firm"), master).status, 403);
}

// What no route takes is "not found" to a login of a firm, but forbidden to the master administrator, who
// reaches nothing of a firm; and a firm's login meets the console's refusal before its paths are looked at.
TEST_F(PlatformTest, WhatNoRouteTakesIsNotFoundToAFirmAndForbiddenToTheMaster)
{
    // One request with the status expected for each login, so a row states both sides of the rule
    // together.
    struct Case
    {
        const char *method;
        const char *path;
        int owner;
        int master;
    };
    // The first six rows give the firm's owner 404 and the master 403. The console row swaps them:
    // the owner is turned away before the path is examined, while the master gets far enough to
    // learn that it does not exist.
    const Case cases[] = {
        {"GET", "/anything/else", 404, 403}, // no area
        {"GET", "/auth/nothing", 404, 403}, // the logins' area, reached without a firm
        {"PUT", "/users", 404, 403},
        {"GET", "/backup/more", 404, 403},
        {"GET", "/items/i1/nothing", 404, 403}, // an area several routes share
        {"GET", "/tally/nothing", 404, 403},
        {"GET", "/platform/nothing", 403, 404}, // the console
    };
    const QString owner = ownerToken();
    const QString master = masterToken();
    for (const Case &c : cases) {
        // Names the method and path in any failure below, since the statuses alone would not tell
        // which row went wrong.
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        EXPECT_EQ(call(c.method, QString::fromLatin1(c.path), owner).status, c.owner);
        EXPECT_EQ(call(c.method, QString::fromLatin1(c.path), master).status, c.master);
    }
}

// --- Businesses
// ---------------------------------------------------------------------------------------------

TEST_F(PlatformTest, SigningUpABusinessListsItAndItsOwnerCanSignIn)
{
    const QString master = masterToken();
    // The address is used again further down: in the search, in the owner's sign-in and in the
    // clash at the end.
    const Answer created =
        call("POST", QStringLiteral("/platform/tenants"), master, newBusiness(QStringLiteral("l@tex.in")));
    ASSERT_EQ(created.status, 201) << qPrintable(created.errorMessage());
    EXPECT_EQ(created.object().value(QStringLiteral("ownerEmail")).toString(), QStringLiteral("l@tex.in"));
    // A new business starts with its owner as the only member.
    EXPECT_EQ(created.object().value(QStringLiteral("members")).toInt(), 1);

    // The second way in, a business that registers itself, has to appear in the same list as one
    // signed up by the master.
    registerBusiness(QStringLiteral("self@signup.in"), QStringLiteral("Self Signup"));
    const QJsonArray all = call("GET", QStringLiteral("/platform/tenants"), master).array();
    EXPECT_EQ(all.size(), 3); // the demo company, the one signed up, the one registered
    const QJsonObject demo = findByKey(all, QStringLiteral("name"), QStringLiteral("Demo Traders"));
    // The owner and the salesman that the fixture signs in as.
    EXPECT_EQ(demo.value(QStringLiteral("members")).toInt(), 2);
    EXPECT_EQ(demo.value(QStringLiteral("ownerEmail")).toString(), kOwner);

    // The search ignores case and matches part of a name: "TEXTILES" finds "Lakshmi Textiles" and
    // neither of the other two.
    const QJsonArray found = call("GET", QStringLiteral("/platform/tenants?q=TEXTILES"), master).array();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Lakshmi Textiles"));
    // The owner's email is searched as well, again by a part of it.
    EXPECT_EQ(call("GET", QStringLiteral("/platform/tenants?q=l@tex"), master).array().size(), 1);

    EXPECT_FALSE(signIn(QStringLiteral("l@tex.in"), QStringLiteral("owner-password-1")).isEmpty());
    // The same address in other letter case counts as taken, so one mailbox cannot own two logins
    // that differ only in capitals.
    EXPECT_EQ(
        call("POST", QStringLiteral("/platform/tenants"), master, newBusiness(QStringLiteral("L@TEX.in")))
            .status,
        409);
}

TEST_F(PlatformTest, SalesOfTheLast30DaysCountOnlySaleBills)
{
    const QString owner = ownerToken();
    // Dates are worked out from the current day because the 30-day window moves with it; fixed
    // dates would drop out of it in time.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QString old = QDate::currentDate().addDays(-45).toString(Qt::ISODate);
    // Each of the other two documents fails one condition: the sale of 45 days ago is too old, and
    // the estimate of today is not a sale. Only today's sale should count.
    for (const auto &[type, date] :
         {std::pair {"sale", today}, std::pair {"sale", old}, std::pair {"estimate", today}}) {
        // Created without lines or a party, since the type and date are all that this figure is
        // tested on.
        ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                       QJsonObject {{QStringLiteral("type"), QString::fromLatin1(type)},
                                    {QStringLiteral("invoiceDate"), date}})
                      .status,
                  201);
    }
    const QJsonObject demo =
        findByKey(call("GET", QStringLiteral("/platform/tenants"), masterToken()).array(),
                  QStringLiteral("name"), QStringLiteral("Demo Traders"));
    // The figure is a number of bills, not an amount of money.
    EXPECT_EQ(demo.value(QStringLiteral("sales30d")).toInt(), 1);
}

// --- Logins of a business
// -----------------------------------------------------------------------------------

TEST_F(PlatformTest, DisablingALoginEndsItsSessionsAndSignInsUntilEnabled)
{
    const QString master = masterToken();
    // Ids are read from the token payloads, `firmId` for the business and `sub` for the login,
    // which saves looking them up through the console.
    const QString firmId = tokenPayload(ownerToken()).value(QStringLiteral("firmId")).toString();
    const QString salesman = salesmanToken();
    const QString salesmanId = tokenPayload(salesman).value(QStringLiteral("sub")).toString();
    const QString path =
        QStringLiteral("/platform/tenants/") + firmId + QStringLiteral("/users/") + salesmanId;

    // The text "true" is refused: the field takes a JSON boolean and nothing is converted.
    EXPECT_EQ(call("PATCH", path, master, QJsonObject {{QStringLiteral("disabled"), QStringLiteral("true")}})
                  .status,
              400);
    const Answer disabled = call("PATCH", path, master, QJsonObject {{QStringLiteral("disabled"), true}});
    ASSERT_EQ(disabled.status, 200);
    // The answer is the business's list of logins after the change, so the entry has to be picked
    // out by id.
    EXPECT_TRUE(findByKey(disabled.array(), QStringLiteral("id"), salesmanId)
                    .value(QStringLiteral("disabled"))
                    .toBool());
    // This token was issued before the login was disabled. The 401 shows that sessions already
    // open end too, and not just new sign-ins.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), salesman).status, 401);
    const Answer refused =
        call("POST", QStringLiteral("/auth/login"), {},
             QJsonObject {{QStringLiteral("email"), kSalesman}, {QStringLiteral("password"), kDemoPassword}});
    // The password is right, so the answer is 403; a wrong password gets 401, as the reset test
    // below shows.
    EXPECT_EQ(refused.status, 403);

    ASSERT_EQ(call("PATCH", path, master, QJsonObject {{QStringLiteral("disabled"), false}}).status, 200);
    // The token is asked for again here, so this shows that the login works once enabled, not that
    // the earlier token came back to life.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), salesmanToken()).status, 200);
}

TEST_F(PlatformTest, ResetPasswordAnswersANewPasswordThatReplacesTheOld)
{
    const QString master = masterToken();
    const QString owner = ownerToken();
    const QString firmId = tokenPayload(owner).value(QStringLiteral("firmId")).toString();
    const QString ownerId = tokenPayload(owner).value(QStringLiteral("sub")).toString();
    // Sent without a body: the service makes up the new password itself, and this answer is where
    // the test learns it.
    const Answer reset = call("POST",
                              QStringLiteral("/platform/tenants/") + firmId + QStringLiteral("/users/")
                                  + ownerId + QStringLiteral("/reset-password"),
                              master);
    ASSERT_EQ(reset.status, 200);
    const QString password = reset.object().value(QStringLiteral("password")).toString();
    EXPECT_GE(password.size(), 12);
    // The old password has to stop working, and not merely be joined by a second one.
    EXPECT_EQ(
        call("POST", QStringLiteral("/auth/login"), {},
             QJsonObject {{QStringLiteral("email"), kOwner}, {QStringLiteral("password"), kDemoPassword}})
            .status,
        401);
    EXPECT_FALSE(signIn(kOwner, password).isEmpty());
    // The new password goes to the master once and into no log.
    const QJsonArray audit = call("GET", QStringLiteral("/platform/audit?firmId&limit=500"), master).array();
    // Searching the whole list as JSON text covers each field of each entry, including any added
    // later.
    EXPECT_FALSE(QJsonDocument(audit).toJson().contains(password.toUtf8()));
}

TEST_F(PlatformTest, MakingAnotherLoginOwnerDemotesTheOldOwnerToAdmin)
{
    const QString master = masterToken();
    const QString firmId = tokenPayload(ownerToken()).value(QStringLiteral("firmId")).toString();
    const QString salesmanId = tokenPayload(salesmanToken()).value(QStringLiteral("sub")).toString();
    // The answer lists the logins after the change. Reading both roles from it shows the handover
    // as one step: the salesman becomes owner and the old owner stays on as admin.
    const Answer answer =
        call("POST", QStringLiteral("/platform/tenants/") + firmId + QStringLiteral("/owner"), master,
             QJsonObject {{QStringLiteral("userId"), salesmanId}});
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(findByKey(answer.array(), QStringLiteral("email"), kSalesman)
                  .value(QStringLiteral("role"))
                  .toString(),
              QStringLiteral("owner"));
    EXPECT_EQ(
        findByKey(answer.array(), QStringLiteral("email"), kOwner).value(QStringLiteral("role")).toString(),
        QStringLiteral("admin"));
    // Ownership can go only to a login of the business; an unknown id is "not found".
    EXPECT_EQ(call("POST", QStringLiteral("/platform/tenants/") + firmId + QStringLiteral("/owner"), master,
                   QJsonObject {{QStringLiteral("userId"), QStringLiteral("not-a-member")}})
                  .status,
              404);
}

// --- Audit log
// ----------------------------------------------------------------------------------------------

TEST_F(PlatformTest, AuditLogListsTheMastersActionsNewestFirstAndFiltersByBusiness)
{
    const QString master = masterToken();
    const Answer created =
        call("POST", QStringLiteral("/platform/tenants"), master, newBusiness(QStringLiteral("a@b.in")));
    const QString newFirm = created.object().value(QStringLiteral("id")).toString();
    const QString demoFirm = tokenPayload(ownerToken()).value(QStringLiteral("firmId")).toString();
    const QString salesmanId = tokenPayload(salesmanToken()).value(QStringLiteral("sub")).toString();
    // The answer is not checked here, because the entry this leaves in the log is what the test
    // looks for.
    call("PATCH", QStringLiteral("/platform/tenants/") + demoFirm + QStringLiteral("/users/") + salesmanId,
         master, QJsonObject {{QStringLiteral("disabled"), true}});

    const QJsonArray all = call("GET", QStringLiteral("/platform/audit?firmId&limit=500"), master).array();
    QStringList actions;
    for (const QJsonValue &entry : all)
        actions.append(entry.toObject().value(QStringLiteral("action")).toString());
    // Newest first, so the list runs backwards through the test: disabling the login, the sign-up,
    // the master's sign-in, and the creation of the master's own login. The owner's and the
    // salesman's tokens leave no entry, as the log is about the master's actions.
    EXPECT_EQ(actions,
              (QStringList {QStringLiteral("user.disabled"), QStringLiteral("tenant.created"),
                            QStringLiteral("master.login"), QStringLiteral("master.created")}));
    // Entries name people and businesses in readable form, the actor and target by email and the
    // firm by name, although the request used ids.
    const QJsonObject latest = all[0].toObject();
    EXPECT_EQ(latest.value(QStringLiteral("actor")).toString(), kMaster);
    EXPECT_EQ(latest.value(QStringLiteral("firmName")).toString(), QStringLiteral("Demo Traders"));
    EXPECT_EQ(latest.value(QStringLiteral("target")).toString(), kSalesman);
    // The text must parse as an ISO date and time; the moment itself is not compared.
    EXPECT_TRUE(
        QDateTime::fromString(latest.value(QStringLiteral("at")).toString(), Qt::ISODateWithMs).isValid());

    const QJsonArray filtered =
        call("GET", QStringLiteral("/platform/audit?firmId=") + newFirm + QStringLiteral("&limit=500"),
             master)
            .array();
    // Only the sign-up concerns the new business. The disabled login belongs to the demo company,
    // and the master's own two entries belong to neither.
    ASSERT_EQ(filtered.size(), 1);
    EXPECT_EQ(filtered[0].toObject().value(QStringLiteral("action")).toString(),
              QStringLiteral("tenant.created"));
    // Four entries exist by now, so an answer of two shows that the limit is applied.
    EXPECT_EQ(call("GET", QStringLiteral("/platform/audit?firmId&limit=2"), master).array().size(), 2);
}

} // namespace
} // namespace orvane::test

/*
 * Checks how audit entries are turned into text and how AuditCubit loads them. The text tests call
 * plain functions on entries built in memory, while the cubit tests run load() to its end against
 * a fake backend and then look at the state and the requests received.
 */
#include "console_backend.h"
#include "data/models/tenant.h"
#include "features/platform/action_labels.h"
#include "features/platform/audit_cubit.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

AuditEntry entry(const QString &action, std::optional<QString> firm = std::nullopt,
                 std::optional<QString> target = std::nullopt, QJsonObject details = {})
{
    AuditEntry e;
    e.id = u"1"_s;
    // The time is given as local time, so the expected "2:07 PM" holds in whatever time zone the
    // tests run.
    e.at = QDateTime(QDate(2026, 3, 5), QTime(14, 7), Qt::LocalTime);
    e.actor = u"root@orvane.in"_s;
    e.action = action;
    e.firmName = std::move(firm);
    e.target = std::move(target);
    e.details = std::move(details);
    return e;
}

// Titles and lines

TEST(AuditText, TitleRules)
{
    struct Case
    {
        const char *name;
        bool filtered;
        QList<AuditEntry> entries;
        QString title;
    };
    // With a filter, the first entry that has a firm name gives the title: of none, "Acme" and
    // "Other" it is "Acme". With no name to be found a general wording stands in, and without a
    // filter names are ignored.
    const QList<Case> cases = {
        {"unfiltered", false, {entry(u"master.login"_s, u"Acme"_s)}, u"Audit log"_s},
        {"filteredEmpty", true, {}, u"Audit log · this business"_s},
        {"filteredNoFirmName", true, {entry(u"master.login"_s)}, u"Audit log · this business"_s},
        {"filteredFirstNamed",
         true,
         {entry(u"master.login"_s), entry(u"user.disabled"_s, u"Acme"_s), entry(u"x"_s, u"Other"_s)},
         u"Audit log · Acme"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(auditTitle(c.filtered, c.entries), c.title) << c.name;
}

TEST(AuditText, EntryTitlesUseTheLabelOrTheRawCode)
{
    EXPECT_EQ(auditEntryTitle(entry(u"tenant.owner_changed"_s, u"Acme"_s)), u"Owner changed · Acme"_s);
    EXPECT_EQ(auditEntryTitle(entry(u"user.password_reset"_s)), u"Password reset"_s);
    // An action without a label keeps its code, so an entry of an unknown kind can still be told
    // apart.
    EXPECT_EQ(auditEntryTitle(entry(u"tenant.frozen"_s)), u"tenant.frozen"_s);
    // Adding or removing a label changes this count, so the number has to be changed with it.
    EXPECT_EQ(actionLabels().size(), 9);
}

TEST(AuditText, LinesLeaveOutAMissingTargetAndEmptyDetails)
{
    EXPECT_EQ(auditEntryLines(entry(u"master.login"_s)),
              (QStringList {u"5 Mar 2026, 2:07 PM by root@orvane.in"_s}));
    // The time and actor come first, then the target after "About:", then the details, each on its
    // own line.
    EXPECT_EQ(auditEntryLines(entry(u"user.disabled"_s, u"Acme"_s, u"a@x.in"_s, QJsonObject {{u"n"_s, 2}})),
              (QStringList {u"5 Mar 2026, 2:07 PM by root@orvane.in"_s, u"About: a@x.in"_s, u"N: 2"_s}));
    // One line for time and actor and one for the details: the missing target leaves no blank line
    // between them.
    EXPECT_EQ(
        auditEntryLines(entry(u"user.enabled"_s, std::nullopt, std::nullopt, QJsonObject {{u"k"_s, u"v"_s}}))
            .size(),
        2);
}

TEST(AuditText, DetailsReadAsWordsNotJson)
{
    struct Case
    {
        const char *name;
        QJsonObject details;
        QString text;
    };
    // QJsonObject keeps its keys sorted, so the expected order is that of the raw keys and not of
    // the writing here: "new_role" comes before "ownerEmail". Both key styles are split into words
    // with one leading capital, true reads as yes, null as none, and an inner object goes in
    // parentheses.
    const QList<Case> cases = {
        {"camelAndSnakeKeys", QJsonObject {{u"ownerEmail"_s, u"a@x.in"_s}, {u"new_role"_s, u"owner"_s}},
         u"New role: owner · Owner email: a@x.in"_s},
        {"flagsAndNumbers", QJsonObject {{u"disabled"_s, true}, {u"count"_s, 3}, {u"rate"_s, 2.5}},
         u"Count: 3 · Disabled: yes · Rate: 2.5"_s},
        {"listsAndNull", QJsonObject {{u"ids"_s, QJsonArray {u"u1"_s, u"u2"_s}}, {u"reason"_s, QJsonValue()}},
         u"Ids: u1, u2 · Reason: none"_s},
        {"nested", QJsonObject {{u"from"_s, QJsonObject {{u"state"_s, u"07"_s}}}}, u"From: (State: 07)"_s},
    };
    for (const Case &c : cases) {
        const QString text = auditDetailsText(c.details);
        EXPECT_EQ(text, c.text) << c.name;
        // Guards against a value that falls through to raw JSON, which would bring braces or
        // quotes along.
        EXPECT_FALSE(text.contains(u'{') || text.contains(u'"')) << c.name;
    }
}

// Loading

QJsonObject entryJson(const QString &id, const QString &action)
{
    return {
        {u"id"_s, id}, {u"at"_s, u"2026-03-05T08:37:00Z"_s}, {u"actor"_s, u"root"_s}, {u"action"_s, action}};
}

TEST(AuditCubitTest, AsksForAtMost500EntriesOfTheBusiness)
{
    ConsoleBackend backend;
    backend.service.on("GET", u"/platform/audit"_s,
                       FakeAnswer::json(QJsonArray {entryJson(u"1"_s, u"master.login"_s)}));
    auto filtered = std::make_shared<AuditCubit>(backend.platform, u"t7"_s);
    runTask(filtered->load());
    EXPECT_EQ(filtered->state().status, LoadStatus::success);
    EXPECT_EQ(filtered->state().entries.size(), 1);
    const auto requests = backend.service.requestsTo("GET", u"/platform/audit"_s);
    // A single load must send a single request; the query is then searched piece by piece, so the
    // order of its parameters does not matter.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.first().query.contains(u"firmId=t7"_s)) << requests.first().query.toStdString();
    EXPECT_TRUE(requests.first().query.contains(u"limit=500"_s)) << requests.first().query.toStdString();
}

TEST(AuditCubitTest, AFailedRefreshReplacesTheEntriesWithTheMessage)
{
    ConsoleBackend backend;
    // The answers are used up in order, one for each request: the first load gets the entry and
    // the second gets the error.
    backend.service.onSequence("GET", u"/platform/audit"_s,
                               {FakeAnswer::json(QJsonArray {entryJson(u"1"_s, u"master.login"_s)}),
                                FakeAnswer::error(500, u"Audit store offline"_s)});
    auto cubit = std::make_shared<AuditCubit>(backend.platform, std::nullopt);
    runTask(cubit->load());
    runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    // The entry of the first load must be gone. This differs from a refused delete in the payments
    // list, where the rows stay beside the message.
    EXPECT_TRUE(cubit->state().entries.isEmpty());
    EXPECT_EQ(cubit->state().error, u"Audit store offline"_s);
}

} // namespace
} // namespace orvane::test

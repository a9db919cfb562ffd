/*
 * Checks the holder behind the list of businesses without any widgets: loading, searching, closing
 * and signing up. Each call returns a task, which runTask carries to its end before the state, the
 * outcome and the recorded requests are compared. How a failure is reported depends on what went
 * before: a first load fails as a whole, a reload keeps the list and raises a counter, and a
 * search fails silently. For a sign-up, the outcome keeps the change itself apart from the list
 * fetch that follows it.
 */
#include "console_backend.h"
#include "features/platform/platform_cubit.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

class PlatformCubitTest : public ::testing::Test
{
protected:
    std::shared_ptr<PlatformCubit> makeCubit()
    {
        auto cubit = std::make_shared<PlatformCubit>(backend.platform);
        return cubit;
    }

    // Registering the same path again takes over from the earlier answer, which is how tests turn
    // a working list into a failing one.
    void givenTenants(const QJsonArray &tenants)
    {
        backend.service.on("GET", u"/platform/tenants"_s, FakeAnswer::json(tenants));
    }

    ConsoleBackend backend;
};

// Loading

TEST_F(PlatformCubitTest, LoadShowsTheServersListOrItsMessage)
{
    givenTenants(QJsonArray {tenantJson(u"1"_s, u"Acme"_s), tenantJson(u"2"_s, u"Zed"_s)});
    auto cubit = makeCubit();
    runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::success);
    ASSERT_EQ(cubit->state().tenants.size(), 2);
    EXPECT_EQ(cubit->state().tenants.at(1).name, u"Zed"_s);

    backend.service.on("GET", u"/platform/tenants"_s, FakeAnswer::error(500, u"Database down"_s));
    auto failing = makeCubit();
    runTask(failing->load());
    EXPECT_EQ(failing->state().status, LoadStatus::failure);
    EXPECT_EQ(failing->state().error, u"Database down"_s);
    // With no list to keep, the failed status itself carries the error, so the notice counter
    // stays at 0.
    EXPECT_EQ(failing->state().errorRev, 0);
}

TEST_F(PlatformCubitTest, AFailedReloadKeepsTheListAndRaisesTheNoticeCounter)
{
    givenTenants(QJsonArray {tenantJson(u"1"_s, u"Acme"_s)});
    auto cubit = makeCubit();
    runTask(cubit->load());
    backend.service.on("GET", u"/platform/tenants"_s, FakeAnswer::error(503, u"Try later"_s));
    runTask(cubit->load());
    runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::success);
    EXPECT_EQ(cubit->state().tenants.size(), 1);
    EXPECT_EQ(cubit->state().error, u"Try later"_s);
    // Two failed reloads take the counter from 0 to 2. The message is the same both times, so the
    // text alone would not show that a second notice is due.
    EXPECT_EQ(cubit->state().errorRev, 2);
}

// Searching

TEST_F(PlatformCubitTest, ABlankSearchSendsNoQueryAndATrimmedOneDoes)
{
    givenTenants(QJsonArray {});
    auto cubit = makeCubit();
    // Three spaces trim down to nothing, so the list is fetched without a q parameter.
    runTask(cubit->searchChanged(u"   "_s));
    runTask(cubit->searchChanged(u" acme "_s));
    const auto requests = backend.service.requestsTo("GET", u"/platform/tenants"_s);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).query, QString());
    EXPECT_EQ(requests.at(1).query, u"q=acme"_s);
    // Only the query is trimmed; the state keeps the text as typed, spaces included.
    EXPECT_EQ(cubit->state().search, u" acme "_s);
}

TEST_F(PlatformCubitTest, AnAnswerForAnOlderTextIsDropped)
{
    givenTenants(QJsonArray {tenantJson(u"0"_s, u"Everyone"_s)});
    auto cubit = makeCubit();
    runTask(cubit->load());
    // The answer for "a" comes back after the one for "ab".
    backend.service.on("GET", u"/platform/tenants?q=a"_s,
                       FakeAnswer::json(QJsonArray {tenantJson(u"1"_s, u"Stale"_s)}).after(300));
    backend.service.on("GET", u"/platform/tenants?q=ab"_s,
                       FakeAnswer::json(QJsonArray {tenantJson(u"2"_s, u"Fresh"_s)}));
    // Started but not yet waited for, so the search for "ab" overtakes it.
    auto first = cubit->searchChanged(u"a"_s);
    runTask(cubit->searchChanged(u"ab"_s));
    // The older task has to finish before the checks; otherwise the list would be compared before
    // the delayed "Stale" answer had a chance to overwrite it.
    runTask(std::move(first));
    ASSERT_EQ(cubit->state().tenants.size(), 1);
    EXPECT_EQ(cubit->state().tenants.first().name, u"Fresh"_s);
    EXPECT_EQ(cubit->state().search, u"ab"_s);
}

TEST_F(PlatformCubitTest, AFailedSearchLeavesTheListAndShowsNothing)
{
    givenTenants(QJsonArray {tenantJson(u"1"_s, u"Acme"_s)});
    auto cubit = makeCubit();
    runTask(cubit->load());
    backend.service.on("GET", u"/platform/tenants?q=x"_s, FakeAnswer::error(500, u"Boom"_s));
    // Unlike a failed reload, a failed search sets no error and leaves the counter alone, so
    // typing does not raise notices.
    runTask(cubit->searchChanged(u"x"_s));
    EXPECT_EQ(cubit->state().tenants.size(), 1);
    EXPECT_FALSE(cubit->state().error.has_value());
    EXPECT_EQ(cubit->state().errorRev, 0);
}

TEST_F(PlatformCubitTest, AClosedConsolePublishesNothing)
{
    backend.service.on("GET", u"/platform/tenants"_s, FakeAnswer::json(QJsonArray {}).after(100));
    auto cubit = makeCubit();
    int published = 0;
    QObject::connect(cubit.get(), &HolderBase::changed, cubit.get(), [&published] { ++published; });
    auto task = cubit->load();
    // Closes while the answer is still 100 ms away. The task then runs to its end, so the late
    // answer does arrive and must change nothing: the status stays at loading.
    cubit->close();
    runTask(std::move(task));
    EXPECT_EQ(published, 0);
    EXPECT_EQ(cubit->state().status, LoadStatus::loading);
}

// Signing up a business

QJsonObject sampleSignUpBody()
{
    // The password has a space at each end. The body is later compared unchanged, so the holder
    // must pass it on without trimming.
    return {{u"firmName"_s, u"New Co"_s},
            {u"stateCode"_s, u"07"_s},
            {u"ownerName"_s, u"Asha"_s},
            {u"ownerEmail"_s, u"asha@example.com"_s},
            {u"ownerPassword"_s, u" secret12 "_s}};
}

TEST_F(PlatformCubitTest, ASignUpPostsTheBodyThenFetchesTheListWithTheCurrentSearch)
{
    givenTenants(QJsonArray {tenantJson(u"9"_s, u"New Co"_s)});
    backend.service.on("POST", u"/platform/tenants"_s, FakeAnswer::json(tenantJson(u"9"_s, u"New Co"_s)));
    auto cubit = makeCubit();
    runTask(cubit->searchChanged(u"new"_s));
    // Drops the search request, so that index 0 below is the POST and index 1 the fetch that
    // follows it.
    backend.service.clearRequests();
    QList<bool> busy;
    // Records the busy flag at each change. Exactly true, then false is expected, so publishing
    // the fetched list separately would add a third entry and fail.
    QObject::connect(cubit.get(), &HolderBase::changed, cubit.get(),
                     [&busy, &cubit] { busy.append(cubit->state().busy); });

    const PlatformChangeOutcome outcome = runTask(cubit->create(sampleSignUpBody()));

    EXPECT_TRUE(outcome.succeeded());
    EXPECT_FALSE(outcome.refreshError.has_value());
    ASSERT_EQ(backend.service.requests().size(), 2);
    EXPECT_EQ(backend.service.requests().at(0).json(), QJsonValue(sampleSignUpBody()));
    EXPECT_EQ(backend.service.requests().at(1).query, u"q=new"_s);
    EXPECT_EQ(busy, (QList<bool> {true, false}));
    EXPECT_EQ(cubit->state().tenants.first().id, u"9"_s);
}

TEST_F(PlatformCubitTest, ASignUpWhoseRefreshFailsIsReportedAsDone)
{
    givenTenants(QJsonArray {tenantJson(u"1"_s, u"Acme"_s)});
    auto cubit = makeCubit();
    runTask(cubit->load());
    backend.service.on("POST", u"/platform/tenants"_s, FakeAnswer::json(tenantJson(u"9"_s, u"New Co"_s)));
    backend.service.on("GET", u"/platform/tenants"_s, FakeAnswer::error(500, u"List unavailable"_s));

    const PlatformChangeOutcome outcome = runTask(cubit->create(sampleSignUpBody()));

    EXPECT_TRUE(outcome.succeeded());
    // The refresh error sits beside a successful outcome, so a caller can report it without
    // treating the sign-up as failed. The old list of one stays.
    EXPECT_EQ(outcome.refreshError, u"List unavailable"_s);
    EXPECT_FALSE(cubit->state().busy);
    EXPECT_EQ(cubit->state().tenants.size(), 1);
}

// A sign-up whose answer never came, or that the server failed on, may have been made: the failure is
// given, and the list is fetched again so it shows the business if the server holds it.
TEST_F(PlatformCubitTest, ASignUpOfUnknownOutcomeGivesItsFailureAndFetchesTheList)
{
    struct Case
    {
        const char *name;
        FakeAnswer answer;
    };
    const Case cases[] = {
        {"connection lost", FakeAnswer::drop()},
        {"server fault", FakeAnswer::error(500, u"Server down"_s)},
    };
    for (const Case &c : cases) {
        // The first answer goes to load(), the second to the fetch inside create(). The list
        // growing from 1 to 2 therefore proves that it was fetched again after the failure.
        backend.service.onSequence(
            "GET", u"/platform/tenants"_s,
            {FakeAnswer::json(QJsonArray {tenantJson(u"1"_s, u"Acme"_s)}),
             FakeAnswer::json(QJsonArray {tenantJson(u"1"_s, u"Acme"_s), tenantJson(u"9"_s, u"New Co"_s)})});
        backend.service.on("POST", u"/platform/tenants"_s, c.answer);
        auto cubit = makeCubit();
        runTask(cubit->load());
        ASSERT_EQ(cubit->state().tenants.size(), 1) << c.name;
        const PlatformChangeOutcome outcome = runTask(cubit->create(sampleSignUpBody()));
        EXPECT_FALSE(outcome.succeeded()) << c.name;
        EXPECT_FALSE(cubit->state().busy) << c.name;
        EXPECT_EQ(cubit->state().tenants.size(), 2) << c.name;
    }
}

TEST_F(PlatformCubitTest, ARefusedSignUpGivesTheServersMessageAndFetchesNothing)
{
    backend.service.on("POST", u"/platform/tenants"_s, FakeAnswer::error(409, u"Email already in use"_s));
    auto cubit = makeCubit();
    const PlatformChangeOutcome outcome = runTask(cubit->create(sampleSignUpBody()));
    EXPECT_EQ(outcome.error, u"Email already in use"_s);
    EXPECT_FALSE(cubit->state().busy);
    // A 409 is a definite refusal: nothing was created, so there is no reason to fetch the list,
    // unlike after a lost connection or a 500.
    EXPECT_TRUE(backend.service.requestsTo("GET", u"/platform/tenants"_s).isEmpty());
}

} // namespace
} // namespace orvane::test

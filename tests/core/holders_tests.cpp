/*
 * Checks the helpers that run coroutines and turn their outcome into values or messages, and the
 * holders that keep a screen's state on top of them. Most tests start a task, let runTask drive
 * the event loop until it ends, and compare the whole state. Some hold a task back instead, to
 * look at the state while work is still under way. The last tests put a list holder over a real
 * client and a fake service, so the path from answer to shown list is covered in one go.
 */
#include "core/api_exception.h"
#include "core/api_result.h"
#include "core/await_all.h"
#include "core/change_bus.h"
#include "core/list_cubit.h"
#include "core/submit_cubit.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QCoroTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <variant>

using namespace orvane;
using namespace orvane::test;

namespace {

// --- attempt: one call, its value or its error

QCoro::Task<int> answerAfterAWait(int value, bool fail)
{
    // The wait comes first, so the value or the error arrives from a resumed coroutine and not
    // while the task is being created.
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (fail)
        throw ApiException(QStringLiteral("Party not found"));
    co_return value;
}

// Fails with something other than an ApiException, so the message has to come from translation.
QCoro::Task<> throwsAnything()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("disk full");
}

TEST(Attempt, HandsBackTheValueOrTheErrorAndNeverThrows)
{
    ApiResult<int> ok = runTask(attempt(answerAfterAWait(7, false)));
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value(), 7);
    EXPECT_TRUE(ok.message().isEmpty());

    ApiResult<int> refused = runTask(attempt(answerAfterAWait(7, true)));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), QStringLiteral("Party not found"));

    // Anything else is read the way ApiException::from reads it.
    ApiResult<void> odd = runTask(attempt(throwsAnything()));
    ASSERT_FALSE(odd.ok());
    EXPECT_EQ(odd.message(),
              ApiException::from(std::make_exception_ptr(std::runtime_error("disk full"))).message());
}

TEST(Attempt, AStarterThatThrowsBeforeTheWorkBeginsIsAFailureToo)
{
    // With no co_await or co_return in it, this lambda is a plain function: the throw leaves the
    // call itself, before any task exists. Adding a co_return would put the error inside a task
    // and test something else.
    std::function<QCoro::Task<int>()> start = []() -> QCoro::Task<int> {
        throw ApiException(QStringLiteral("Choose a party"));
    };
    ApiResult<int> result = runTask(attempt(start));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), QStringLiteral("Choose a party"));

    // The same promise for work that is not a coroutine: the result is ready when the call
    // returns.
    const ApiResult<int> now = attemptNow([]() -> int { throw ApiException(QStringLiteral("Bad file")); });
    EXPECT_EQ(now.message(), QStringLiteral("Bad file"));
    EXPECT_EQ(attemptNow([] { return 3; }).value(), 3);
}

// --- requests awaited together

QCoro::Task<QString> textAfter(int ms, QString text, bool fail)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    if (fail)
        throw ApiException(text);
    co_return text;
}

TEST(AwaitTogether, AllRunAtOnceAndFailuresAreReportedOrSettled)
{
    // Results come back in the order of the arguments, whichever finishes first, and may differ in
    // type.
    auto [a, b] = runTask(awaitAll(answerAfterAWait(1, false), textAfter(60, QStringLiteral("b"), false)));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, QStringLiteral("b"));

    // The first failure in the order given is the one reported, once every task is done.
    int finished = 0;
    // The inner lambda is the coroutine and captures nothing; its values are parameters, which are
    // copied into the coroutine's frame. Captures would live in the temporary lambda object, which
    // is gone by the time the wait ends.
    const auto counted = [&finished](int ms, bool fail) -> QCoro::Task<QString> {
        return [](int ms, bool fail, int *finished) -> QCoro::Task<QString> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
            // Counted before the throw, so failing tasks are included and the total shows that
            // awaitAll waited for them all.
            ++*finished;
            if (fail)
                throw ApiException(QStringLiteral("failed after ") + QString::number(ms));
            co_return QString();
        }(ms, fail, &finished);
    };
    try {
        // The 10 ms task fails first by the clock, but the 80 ms one stands first in the list, so
        // "failed after 80" is what gets reported.
        runTask(awaitAll(counted(80, true), counted(10, true), counted(40, false)));
        ADD_FAILURE() << "awaitAll should fail";
    } catch (const ApiException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("failed after 80"));
    }
    EXPECT_EQ(finished, 3);

    // A failed task does not throw here; its place is filled with an empty value, so y is an empty
    // text while x and 9 come through.
    auto [x, y, z] = runTask(settleAll(textAfter(5, QStringLiteral("x"), false),
                                       textAfter(5, QStringLiteral("y"), true), answerAfterAWait(9, false)));
    EXPECT_EQ(x, QStringLiteral("x"));
    EXPECT_TRUE(y.isEmpty());
    EXPECT_EQ(z, 9);
}

// --- Change bus

TEST(ChangeBus, DeliversOnlyTheSubscribedTopicsLaterAndInOrder)
{
    ChangeBus bus;
    QObject context;
    QList<DataTopic> heard;
    QList<DataTopic> items;
    bus.on({DataTopic::parties, DataTopic::invoices, DataTopic::payments}, &context,
           [&](DataTopic t) { heard.append(t); });
    bus.on({DataTopic::items}, &context, [&](DataTopic t) { items.append(t); });
    bus.on({}, &context, [&](DataTopic) { ADD_FAILURE() << "an empty set hears nothing"; });

    bus.publish(DataTopic::parties);
    EXPECT_TRUE(heard.isEmpty()); // never inside publish
    // Delivery follows the published order, not the order of the subscription. Accounts has no
    // listener, items goes to the other one, and parties is heard again because repeats are not
    // merged.
    bus.publish({DataTopic::invoices, DataTopic::items, DataTopic::parties, DataTopic::accounts,
                 DataTopic::payments});
    // Subscribed after publishing but before the events run: it hears nothing, as a notice goes
    // only to those who were listening when it was published.
    QList<DataTopic> late;
    bus.on({DataTopic::parties}, &context, [&](DataTopic t) { late.append(t); });
    QCoreApplication::processEvents();

    EXPECT_EQ(heard,
              (QList<DataTopic> {DataTopic::parties, DataTopic::invoices, DataTopic::parties,
                                 DataTopic::payments}));
    EXPECT_EQ(items, QList<DataTopic> {DataTopic::items});
    EXPECT_TRUE(late.isEmpty());
}

// --- List holder

// A loader whose answers each test queues: a list, or an error to throw.
struct ScriptedLoader
{
    using Outcome = std::variant<QList<int>, ApiException>;
    std::deque<Outcome> outcomes;
    int calls = 0;

    // The call is counted before the wait, but the outcome is taken after it, in the order of
    // arrival. A load that no outcome was queued for fails with its own message, so an unexpected
    // reload shows up and does not hang.
    QCoro::Task<QList<int>> next()
    {
        ++calls;
        QTimer tick; // answers come from the event loop, as a server's would
        tick.start(0);
        co_await tick;
        if (outcomes.empty())
            throw ApiException(QStringLiteral("no answer scripted"));
        // Copied out first, since pop_front destroys the element.
        Outcome o = outcomes.front();
        outcomes.pop_front();
        if (auto *e = std::get_if<ApiException>(&o))
            throw *e;
        co_return std::get<QList<int>>(o);
    }
};

// Holders made by one test share the loader and the published list, so the call count and the
// recorded states are totals over all of them.
class ListCubitTest : public ::testing::Test
{
protected:
    std::shared_ptr<ListCubit<int>> make(ChangeBus *bus = nullptr, QSet<DataTopic> topics = {})
    {
        auto cubit =
            std::make_shared<ListCubit<int>>([this] { return loader.next(); }, bus, std::move(topics));
        // The lambda keeps a raw pointer: a shared one, stored in the holder's own connection,
        // would keep the holder alive for good. With the holder as context, the connection ends
        // with it.
        QObject::connect(cubit.get(), &HolderBase::changed, cubit.get(),
                         [this, c = cubit.get()] { published.append(c->state()); });
        return cubit;
    }

    ScriptedLoader loader;
    QList<ListState<int>> published;
    const ApiException boom {QStringLiteral("Server down")};
};

// The revision counts failures told beside a list that stays on screen. A failed first load has
// the failure status to show instead, so it stays 0, and the retry clears the message.
TEST_F(ListCubitTest, FirstLoadFailureShowsFailureWithoutRaisingTheRevision)
{
    auto cubit = make();
    EXPECT_EQ(cubit->state().status, LoadStatus::loading);
    loader.outcomes = {boom, QList<int> {1, 2}};
    runTask(cubit->load());
    EXPECT_EQ(cubit->state(),
              (ListState<int> {LoadStatus::failure, {}, false, QStringLiteral("Server down"), 0}));
    runTask(cubit->load()); // the retry
    EXPECT_EQ(cubit->state(), (ListState<int> {LoadStatus::success, {1, 2}, false, std::nullopt, 0}));
}

// The revision goes 0, 1, 2 over the first three loads and stays at 2 when the fourth succeeds:
// success clears the message but never winds the count back. Through both failures the status
// remains success with the old list {1}.
TEST_F(ListCubitTest, ReloadFailuresKeepTheListAndRaiseTheRevisionEachTime)
{
    auto cubit = make();
    loader.outcomes = {QList<int> {1}, boom, boom, QList<int> {1, 2}};
    runTask(cubit->load());
    runTask(cubit->load());
    EXPECT_EQ(cubit->state(),
              (ListState<int> {LoadStatus::success, {1}, false, QStringLiteral("Server down"), 1}));
    runTask(cubit->load());
    EXPECT_EQ(cubit->state().errorRev, 2);
    // One state per load. The two failures differ only in their revision, which is what makes the
    // second one a change.
    EXPECT_EQ(published.size(), 3); // the same message twice still publishes
    runTask(cubit->load());
    EXPECT_EQ(cubit->state(), (ListState<int> {LoadStatus::success, {1, 2}, false, std::nullopt, 2}));
}

TEST_F(ListCubitTest, RunIsGuardedFailsWithoutReloadAndReloadsAfterSuccess)
{
    auto cubit = make();
    loader.outcomes = {QList<int> {1}};
    runTask(cubit->load());

    // A failing action: busy off, message, revision up, no reload.
    const bool failed = runTask(cubit->run([]() -> QCoro::Task<> {
        throw ApiException(QStringLiteral("Cannot delete"));
        // Never reached, but it makes the lambda a coroutine, so the throw ends up in the task and
        // not in the call.
        co_return;
    }));
    EXPECT_FALSE(failed);
    EXPECT_EQ(cubit->state(),
              (ListState<int> {LoadStatus::success, {1}, false, QStringLiteral("Cannot delete"), 1}));
    EXPECT_EQ(loader.calls, 1);

    // A slow action: a second run meanwhile is refused and changes nothing.
    loader.outcomes = {QList<int> {1, 9}};
    // Not awaited yet: the task runs up to its first wait, so on return busy is already set and
    // the earlier error cleared.
    auto slow = cubit->run([]() -> QCoro::Task<> {
        QTimer timer;
        timer.start(50);
        co_await timer;
    });
    ASSERT_TRUE(cubit->state().busy);
    EXPECT_EQ(cubit->state().error, std::nullopt);
    // Taken after the slow run has published its start, so any further state would come from the
    // refused run.
    const int before = published.size();
    EXPECT_FALSE(runTask(cubit->run([]() -> QCoro::Task<> { co_return; })));
    EXPECT_EQ(published.size(), before);
    // The slow run now ends and reloads, which uses up {1, 9}. The revision keeps the 1 from the
    // earlier failure.
    EXPECT_TRUE(runTask(std::move(slow)));
    EXPECT_EQ(cubit->state(), (ListState<int> {LoadStatus::success, {1, 9}, false, std::nullopt, 1}));
}

// Three holders share one loader, so a single call proves that only the one following parties
// reacted, and not to the items notice.
TEST_F(ListCubitTest, ReloadsOnFollowedTopicsOnlyWhileOpen)
{
    ChangeBus bus;
    auto followed = make(&bus, {DataTopic::parties});
    auto noTopics = make(&bus, {});
    auto noBus = make();
    loader.outcomes = {QList<int> {5}};
    bus.publish(DataTopic::items);
    bus.publish(DataTopic::parties);
    ASSERT_TRUE(waitUntil([&] { return followed->state().status == LoadStatus::success; }));
    EXPECT_EQ(loader.calls, 1);

    followed->close();
    bus.publish(DataTopic::parties);
    // Gives a notice that was still under way the chance to arrive and start a load before the
    // calls are counted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(loader.calls, 1);
    EXPECT_EQ(noTopics->state().status, LoadStatus::loading);
    EXPECT_EQ(noBus->state().status, LoadStatus::loading);
}

// Closing falls between the start of the load and its answer. The answer still arrives, but the
// state stays at loading and nothing is published.
TEST_F(ListCubitTest, AnswerAfterCloseIsDropped)
{
    auto cubit = make();
    loader.outcomes = {QList<int> {1}};
    auto task = cubit->load();
    cubit->close();
    runTask(std::move(task));
    EXPECT_EQ(cubit->state().status, LoadStatus::loading);
    EXPECT_TRUE(published.isEmpty());
}

// --- Submit holder

QCoro::Task<QString> after(int ms, QString value)
{
    QTimer timer;
    timer.start(ms);
    co_await timer;
    co_return value;
}

// The second action is refused while the first is in flight: its lambda is not even called, so its
// quicker answer cannot replace "done".
TEST(SubmitCubit, RunsOneActionAtATime)
{
    auto cubit = std::make_shared<SubmitCubit<QString>>();
    EXPECT_EQ(cubit->state().status, SubmitStatus::idle);
    auto first = cubit->run([] { return after(50, QStringLiteral("done")); });
    EXPECT_EQ(cubit->state().status, SubmitStatus::submitting);
    int secondCalls = 0;
    runTask(cubit->run([&secondCalls] {
        ++secondCalls;
        return after(0, QStringLiteral("second"));
    }));
    EXPECT_EQ(secondCalls, 0);
    runTask(std::move(first));
    EXPECT_EQ(cubit->state(),
              (SubmitState<QString> {SubmitStatus::success, QStringLiteral("done"), std::nullopt}));
}

TEST(SubmitCubit, FailuresBecomeMessages)
{
    auto cubit = std::make_shared<SubmitCubit<int>>();
    runTask(cubit->run([]() -> QCoro::Task<int> {
        // A bare text, not an exception class, is thrown here and becomes the message as it
        // stands. The co_return after it only makes the lambda a coroutine.
        throw QStringLiteral("Amount must be positive");
        co_return 0;
    }));
    EXPECT_EQ(
        cubit->state(),
        (SubmitState<int> {SubmitStatus::failure, std::nullopt, QStringLiteral("Amount must be positive")}));
    runTask(cubit->run([]() -> QCoro::Task<int> { co_return 3; }));
    EXPECT_EQ(cubit->state(), (SubmitState<int> {SubmitStatus::success, 3, std::nullopt}));
}

// A list whose GET cannot read the sign-in from the secure store (a locked keyring) says so plainly.
QCoro::Task<QList<int>> listedIds(ApiClient &api)
{
    QList<int> ids;
    // toArray returns an array of its own that lives as long as the loop. An answer that is not an
    // array gives an empty list, and a row that is not a number gives 0.
    for (const QJsonValue &row : (co_await api.get(QStringLiteral("/items"))).toArray())
        ids.append(row.toInt());
    co_return ids;
}

TEST(ListCubitOverTheClient, AnUnreadableSecureStoreIsSaidPlainly)
{
    SignedInRig rig;
    rig.service.on("GET", QStringLiteral("/items"), FakeAnswer::json(QJsonArray {1, 2}));
    auto cubit = std::make_shared<ListCubit<int>>([&rig] { return listedIds(rig.api); });
    // Refused only after the rig is signed in, so the failure comes from reading the store during
    // the GET. Once reads work again the same holder loads normally, so the failure does not
    // stick.
    rig.secure.refuseReads = true;
    runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    EXPECT_EQ(cubit->state().error, TokenStore::unreadableMessage());
    rig.secure.refuseReads = false;
    runTask(cubit->load());
    EXPECT_EQ(cubit->state().items, (QList<int> {1, 2}));
}

// An action whose outcome is unknown (no answer came, the server failed) may have landed: the list reads
// again and shows what the server holds. One the server refused changed nothing: the row stays, with its
// sentence.
QCoro::Task<> deleteListed(ApiClient &api, QString id)
{
    // The id is taken by value, so it stays valid while the request waits. An error from the
    // client passes through to the holder's run.
    co_await api.del(QStringLiteral("/items/") + id);
}

// The expected message also decides the expected number of reads: with none, the list was read
// again and the reload cleared it, so two GETs; with one, the first GET stays the only one.
TEST(ListCubitOverTheClient, AFailedActionReadsAgainUnlessTheServerRefusedIt)
{
    struct Case
    {
        const char *name;
        FakeAnswer answer;
        QList<int> shown;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"connection lost", FakeAnswer::drop(), {2}, std::nullopt},
        {"server fault", FakeAnswer::error(500, QStringLiteral("Server down")), {2}, std::nullopt},
        {"refused",
         FakeAnswer::error(409, QStringLiteral("Payments are linked")),
         {1, 2},
         QStringLiteral("Payments are linked")},
    };
    for (const Case &c : cases) {
        SignedInRig rig;
        // The second answer lacks row 1, as if the delete had landed in spite of the failure. In
        // the refused case it stays unused and the list keeps {1, 2}.
        rig.service.onSequence("GET", QStringLiteral("/items"),
                               {FakeAnswer::json(QJsonArray {1, 2}), FakeAnswer::json(QJsonArray {2})});
        rig.service.on("DELETE", QStringLiteral("/items/1"), c.answer);
        auto cubit = std::make_shared<ListCubit<int>>([&rig] { return listedIds(rig.api); });
        runTask(cubit->load());
        // The run reports false even where the reload after it succeeds, as it answers for the
        // action alone.
        EXPECT_FALSE(runTask(cubit->run([&rig] { return deleteListed(rig.api, QStringLiteral("1")); })))
            << c.name;
        ASSERT_TRUE(rig.service.settle()) << c.name;
        EXPECT_EQ(cubit->state().items, c.shown) << c.name;
        EXPECT_EQ(cubit->state().errorRev, 1) << c.name; // the failure was told
        EXPECT_EQ(cubit->state().error, c.message) << c.name;
        EXPECT_FALSE(cubit->state().busy) << c.name;
        EXPECT_EQ(rig.service.requestsTo("GET", QStringLiteral("/items")).size(), c.message ? 1 : 2)
            << c.name;
        // The loader refers to this round's rig, so the holder is closed before the rig goes away.
        cubit->close();
    }
}

} // namespace

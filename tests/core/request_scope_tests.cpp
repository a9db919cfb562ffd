/*
 * Checks that a request lives no longer than the holder, scope or client it was made under. Each
 * test starts loads through fetchNumbers, whose FrameMark counts the coroutine frames still alive
 * in a FrameWatch, then closes, cancels or destroys the owner while the answer is pending. The
 * waiting call must then end with an ApiException and unwind its frame instead of staying
 * suspended. The fake service records what reached it, which shows whether a request was really
 * under way or was never sent.
 */
#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/list_cubit.h"
#include "core/submit_cubit.h"
#include "fixtures.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// Counts the loader frames alive, and keeps how the last one ended.
struct FrameWatch
{
    int alive = 0;
    int ended = 0;
    QString lastError;
};

// Lives as a local of the coroutine, so its destructor runs however the frame ends: by return, by
// exception or by being destroyed while suspended.
struct FrameMark
{
    explicit FrameMark(FrameWatch *watch)
        : m_watch(watch)
    {
        ++m_watch->alive;
    }
    ~FrameMark()
    {
        --m_watch->alive;
        ++m_watch->ended;
    }
    FrameWatch *m_watch;
};

// The path is taken by value because the frame outlives the call's arguments; client and watch are
// plain pointers and must outlive the frame.
QCoro::Task<QList<int>> fetchNumbers(ApiClient *client, QString path, FrameWatch *watch)
{
    FrameMark mark(watch);
    try {
        QJsonValue answer = co_await client->get(path);
        QList<int> numbers;
        for (const QJsonValue &v : asList(answer))
            numbers.append(v.toInt());
        co_return numbers;
    } catch (const ApiException &e) {
        watch->lastError = e.message();
        // Passed on after noting the message, so the holder or the test still sees the load fail.
        throw;
    }
}

class RequestScopeTest : public ::testing::Test
{
protected:
    RequestScopeTest()
    {
        rig.signIn(42, QStringLiteral("u1"));
        // "/slow" never answers, so only a cancellation can end it; "/numbers" answers late, which
        // leaves time to close another holder while it is under way.
        service.on("GET", QStringLiteral("/slow"), FakeAnswer::never());
        service.on("GET", QStringLiteral("/numbers"), FakeAnswer::json(QJsonArray {1, 2, 3}).after(300));
    }

    std::shared_ptr<ListCubit<int>> listOf(const QString &path)
    {
        ApiClient *client = rig.client.get();
        FrameWatch *frames = &watch;
        return std::make_shared<ListCubit<int>>(
            [client, path, frames] { return fetchNumbers(client, path, frames); });
    }

    FakeService service;
    ClientRig rig {service.base(), ClientStores::patientTimeouts()};
    FrameWatch watch;
};

} // namespace

TEST_F(RequestScopeTest, ClosingAHolderAbortsItsRequestAndEndsItsFrames)
{
    auto holder = listOf(QStringLiteral("/slow"));
    int published = 0;
    QObject::connect(holder.get(), &HolderBase::changed, [&] { ++published; });
    QCoro::Task<> load = holder->load();
    // Closing before the request has arrived would test the unsent case instead.
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo("GET", QStringLiteral("/slow")).size() == 1; }));
    ASSERT_EQ(watch.alive, 1);

    QElapsedTimer clock;
    clock.start();
    holder->close();
    ASSERT_TRUE(waitUntil([&] { return load.isReady(); }, 3000)) << "the holder's operation never ended";
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(watch.alive, 0);
    EXPECT_EQ(watch.lastError, QStringLiteral("The request was cancelled."));
    EXPECT_EQ(published, 0); // a closed holder shows nothing of the cancellation
    EXPECT_TRUE(rig.client->online()); // a cancelled request says nothing about the connection
}

TEST_F(RequestScopeTest, OnlyTheClosedHoldersRequestsEnd)
{
    auto closing = listOf(QStringLiteral("/slow"));
    auto staying = listOf(QStringLiteral("/numbers"));
    QCoro::Task<> first = closing->load();
    QCoro::Task<> second = staying->load();
    // A request made outside any holder is not tied to one either.
    FrameWatch loose;
    QCoro::Task<QList<int>> third = fetchNumbers(rig.client.get(), QStringLiteral("/numbers"), &loose);
    // Both holders' loads and the loose one are under way before one holder is closed.
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 3; }));

    closing->close();
    runTask(std::move(second));
    EXPECT_EQ(staying->state().items, (QList<int> {1, 2, 3}));
    EXPECT_EQ(runTask(std::move(third)), (QList<int> {1, 2, 3}));
    ASSERT_TRUE(waitUntil([&] { return first.isReady(); }));
    EXPECT_EQ(watch.alive, 0);
}

TEST_F(RequestScopeTest, AClosedHolderSendsNothingMore)
{
    auto holder = std::make_shared<SubmitCubit<QJsonValue>>();
    ApiClient *client = rig.client.get();
    holder->close();
    QCoro::Task<> run =
        holder->run([client] { return client->post(QStringLiteral("/parties"), QJsonObject {}); });
    // The run must still finish after the close, or its caller would wait for ever.
    ASSERT_TRUE(waitUntil([&] { return run.isReady(); }));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(RequestScopeTest, ACancelledScopeEndsARequestStillReadingItsToken)
{
    // The request is made inside the scope; the scope ends before the token has been read.
    rig.secure.slowReads = true;
    RequestScope scope;
    // QCoro tasks start at once, so the request is made while the scope is entered; Enter ends
    // with the lambda, yet the suspended request must stay tied to the scope.
    QCoro::Task<QList<int>> pending = [&] {
        RequestScope::Enter in(&scope);
        return fetchNumbers(rig.client.get(), QStringLiteral("/numbers"), &watch);
    }();
    scope.cancel();
    EXPECT_THROW(runTask(std::move(pending)), ApiException);
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(watch.alive, 0);
}

TEST_F(RequestScopeTest, DestroyingTheClientEndsTheRequestsUnderWay)
{
    QCoro::Task<QList<int>> pending = fetchNumbers(rig.client.get(), QStringLiteral("/slow"), &watch);
    ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 1; }));
    rig.client.reset();
    EXPECT_THROW(runTask(std::move(pending)), ApiException);
    EXPECT_EQ(watch.alive, 0);
}

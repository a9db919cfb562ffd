/*
 * Runs queued saves against a fake service and checks what is sent, what stays queued and what the
 * user is told. A run posts the signed-in firm's saves one by one, then refreshes, then stores the
 * time and reports a result. A refused save is marked and passed over, while a failure that says
 * nothing about the save itself stops the run. Loading reads the queue and the stored time, so
 * most tests prepare those before make(); waits are needed where changes arrive through the event
 * loop.
 */
#include "core/api_exception.h"
#include "core/change_bus.h"
#include "core/id_stream.h"
#include "core/sync_cubit.h"
#include "core/token_store.h"
#include "fixtures.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// A free function, so the pointer is copied into the coroutine's own frame. A capturing lambda
// written as a coroutine would read its captures from the lambda object, which may be gone after
// the wait. The client has to outlive the run.
QCoro::Task<> refreshFrom(ApiClient *client)
{
    co_await client->get(QStringLiteral("/firm"));
    co_await client->get(QStringLiteral("/items"));
}

// The type goes into the next-number request when the bill is renumbered, and a number given as
// text is what makes renumbering possible.
QJsonObject queuedBill(const QString &number, const QString &type = QStringLiteral("sale"))
{
    return QJsonObject {{QStringLiteral("type"), type}, {QStringLiteral("number"), number}};
}

class SyncCubitTest : public ::testing::Test
{
protected:
    SyncCubitTest()
    {
        // Firm 42 is also the default scope of keep(), so a save kept without a scope belongs to
        // the signed-in firm.
        rig.signIn(42, QStringLiteral("u1"));
        service.on("GET", QStringLiteral("/firm"),
                   FakeAnswer::json(QJsonObject {{QStringLiteral("id"), 42}}));
        service.on("GET", QStringLiteral("/items"), FakeAnswer::json(QJsonArray {}));
        service.on("POST", QStringLiteral("/invoices"), FakeAnswer::json(QJsonObject {}, 201));
        // Records what a run announces. Tests that expect silence notice these topics alone, so a
        // new topic has to be added here.
        bus.on({DataTopic::parties, DataTopic::items, DataTopic::catalog, DataTopic::invoices,
                DataTopic::payments, DataTopic::expenses, DataTopic::accounts, DataTopic::loans,
                DataTopic::firm, DataTopic::journals},
               &context, [this](DataTopic t) { topics.append(t); });
    }

    std::shared_ptr<SyncCubit> make()
    {
        ApiClient *client = rig.client.get();
        // The clock is read through a lambda, so assigning now later moves the time for a cubit
        // that already exists.
        auto cubit = std::make_shared<SyncCubit>(
            *client, rig.prefs, bus, firmIds, [client] { return refreshFrom(client); },
            [this] { return now; });
        // Loaded before it is returned, so its state already shows what the queue and preferences
        // held at this moment.
        runTask(cubit->load());
        return cubit;
    }

    void keep(const QString &id, const QString &scope = QStringLiteral("42"),
              const QJsonValue &body = QJsonObject {})
    {
        // Writes to the queue without telling a cubit, so a test calls this before make() or
        // follows it with noteQueued(). The id is also sent as the idempotency key, which is how
        // answerBills() tells bills apart.
        runTask(rig.queue.add(makePending(id, scope, body)));
    }

    QStringList keptIds() const
    {
        // Covers every scope, so saves of other firms show up here although the cubit's pending
        // list leaves them out.
        QStringList out;
        for (const PendingSave &p : rig.queue.all())
            out.append(p.id);
        return out;
    }

    // Answers the bill posts by idempotency key; keys not listed are saved.
    void answerBills(QHash<QByteArray, FakeAnswer> byKey)
    {
        // Returning nullopt passes the request on to the answers registered with on(), so the
        // refresh still works. The map is captured by value because the handler is called after
        // this function has returned.
        service.setHandler([byKey](const FakeRequest &r) -> std::optional<FakeAnswer> {
            if (r.method != "POST" || r.path != QStringLiteral("/invoices"))
                return std::nullopt;
            return byKey.value(r.header("Idempotency-Key"), FakeAnswer::json(QJsonObject {}, 201));
        });
    }

    // Must be declared before rig, whose initialiser calls service.base(); members are built in
    // declaration order.
    FakeService service;
    ClientRig rig {service.base()};
    ChangeBus bus;
    IdStream firmIds;
    QObject context;
    QList<DataTopic> topics;
    QDateTime now {QDate(2026, 5, 10), QTime(12, 0)};
};

} // namespace

// --- Completed runs

TEST_F(SyncCubitTest, RunWithNothingQueuedRefreshesAndRecordsTheTime)
{
    auto cubit = make();
    EXPECT_TRUE(cubit->state().dailyDue);
    runTask(cubit->sync());
    const SyncState &s = cubit->state();
    EXPECT_FALSE(s.syncing);
    EXPECT_EQ(s.lastResult, QStringLiteral("Nothing was waiting to be sent"));
    EXPECT_EQ(s.lastSyncAt, now);
    EXPECT_FALSE(s.dailyDue);
    EXPECT_EQ(service.requestsTo("GET", QStringLiteral("/firm")).size(), 1);
    EXPECT_EQ(rig.prefs.read(QStringLiteral("last-sync|42")), QStringLiteral("2026-05-10T12:00:00.000"));
    // Gives a late notification the chance to arrive; without it an empty list would prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(topics.isEmpty());
}

TEST_F(SyncCubitTest, RefusedBillStaysWithItsMessageAndTheOthersGo)
{
    keep(QStringLiteral("a"));
    keep(QStringLiteral("b"));
    keep(QStringLiteral("c"));
    keep(QStringLiteral("other-firm"), QStringLiteral("7"));
    answerBills({{"b", FakeAnswer::error(422, QStringLiteral("Rate is missing"))}});
    auto cubit = make();
    EXPECT_EQ(cubit->state().waiting(), 3);
    runTask(cubit->sync());

    // c is sent although b before it was refused, so a refusal does not hold up the saves behind
    // it.
    EXPECT_EQ(keptIds(), (QStringList {QStringLiteral("b"), QStringLiteral("other-firm")}));
    const SyncState &s = cubit->state();
    ASSERT_EQ(s.pending.size(), 1);
    EXPECT_EQ(s.pending.first().error, QStringLiteral("Rate is missing"));
    EXPECT_EQ(s.pending.first().attempts, 1);
    EXPECT_EQ(s.failed().size(), 1);
    // A refused save counts as failed and no longer as waiting, though it is still pending.
    EXPECT_EQ(s.waiting(), 0);
    EXPECT_EQ(s.lastResult, QStringLiteral("2 saves sent · 1 refused by the server"));
    // Topics arrive through the event loop. Two bills went out, yet the expected list holds each
    // topic once.
    ASSERT_TRUE(waitUntil([&] { return topics.size() == 5; }));
    EXPECT_EQ(topics,
              (QList<DataTopic> {DataTopic::invoices, DataTopic::items, DataTopic::parties,
                                 DataTopic::accounts, DataTopic::payments}));
}

TEST_F(SyncCubitTest, AlreadyUsedNumberIsRenumberedAtMostThreeTimesWithTheSameKey)
{
    int numbers = 10;
    service.on("GET", QStringLiteral("/invoices/next-number?type=sale"), FakeAnswer::json(QJsonObject {}));
    const struct
    {
        // The first send and three renumbered ones make four posts at most. Two refusals end in an
        // accepted third post and three in an accepted fourth; with four, the last post is refused
        // too and the bill stays.
        int alreadyUsedAnswers;
        bool sent;
    } rows[] = {{2, true}, {3, true}, {4, false}};
    for (const auto &row : rows) {
        service.clearRequests();
        int posts = 0;
        service.setHandler([&](const FakeRequest &r) -> std::optional<FakeAnswer> {
            if (r.path == QStringLiteral("/invoices/next-number"))
                return FakeAnswer::json(QJsonObject {
                    {QStringLiteral("number"), QString(QStringLiteral("S-") + QString::number(numbers++))}});
            if (r.path != QStringLiteral("/invoices"))
                return std::nullopt;
            // With a count of 2, the first two posts get the 409 and the third is saved. Number
            // requests return earlier and are not counted.
            if (posts++ < row.alreadyUsedAnswers)
                return FakeAnswer::error(409, QStringLiteral("Number S-1 is already used"));
            return FakeAnswer::json(QJsonObject {}, 201);
        });
        for (const PendingSave &p : rig.queue.all())
            runTask(rig.queue.remove(p.id));
        keep(QStringLiteral("k"), QStringLiteral("42"), queuedBill(QStringLiteral("S-1")));
        auto cubit = make();
        runTask(cubit->sync());

        const auto sent = service.requestsTo("POST", QStringLiteral("/invoices"));
        // For the rows 2, 3 and 4 this gives 3, 4 and 4 posts.
        ASSERT_EQ(sent.size(), std::min(row.alreadyUsedAnswers + 1, 4)) << row.alreadyUsedAnswers;
        EXPECT_EQ(sent.first().json().toObject().value(QStringLiteral("number")).toString(),
                  QStringLiteral("S-1"));
        for (const FakeRequest &r : sent)
            EXPECT_EQ(r.header("Idempotency-Key"), "k");
        EXPECT_EQ(service.requestsTo("GET", QStringLiteral("/invoices/next-number")).first().query,
                  QStringLiteral("type=sale"));
        if (row.sent) {
            EXPECT_TRUE(rig.queue.all().isEmpty());
        } else {
            ASSERT_EQ(rig.queue.all().size(), 1);
            // Four posts within one run count as one attempt.
            EXPECT_EQ(rig.queue.all().first().attempts, 1);
            // The stored bill keeps the body it was kept with.
            EXPECT_EQ(rig.queue.all().first().body, QJsonValue(queuedBill(QStringLiteral("S-1"))));
        }
    }
}

// The service keeps a till's key for the whole firm: another login that sent the bill already (its answer
// lost on that device) made it stored, and it leaves the queue as sent.
TEST_F(SyncCubitTest, BillAnotherLoginAlreadyStoredLeavesTheQueueAsSent)
{
    keep(QStringLiteral("a"));
    keep(QStringLiteral("b"));
    answerBills({{"a",
                  FakeAnswer::error(409, QStringLiteral("This request was already saved by another login."),
                                    QStringLiteral("already_saved"))},
                 {"b", FakeAnswer::error(409, QStringLiteral("Conflict"), QStringLiteral("conflict"))}});
    auto cubit = make();
    runTask(cubit->sync());
    // Only the bill the server called stored goes; another 409 is a refusal like any.
    EXPECT_EQ(keptIds(), QStringList {QStringLiteral("b")});
    // The bill stored by the other login is counted as sent, not as refused.
    EXPECT_EQ(cubit->state().lastResult, QStringLiteral("1 save sent · 1 refused by the server"));
}

// The service answers a key again only for the same body: a renumbered bill whose answer was lost is kept
// with its new number, so the next run sends the bill the server may have stored.
TEST_F(SyncCubitTest, RenumberedBillIsKeptWithItsNewNumberWhenItsAnswerIsLost)
{
    // The first post gets the 409 that leads to S-9. The second carries S-9 and loses its
    // connection, so the client cannot know whether it was stored.
    int posts = 0;
    service.setHandler([&](const FakeRequest &r) -> std::optional<FakeAnswer> {
        if (r.path == QStringLiteral("/invoices/next-number"))
            return FakeAnswer::json(QJsonObject {{QStringLiteral("number"), QStringLiteral("S-9")}});
        if (r.path != QStringLiteral("/invoices"))
            return std::nullopt;
        if (posts++ == 0)
            return FakeAnswer::error(409, QStringLiteral("Number S-1 is already used"),
                                     QStringLiteral("number_taken"));
        return FakeAnswer::drop();
    });
    keep(QStringLiteral("k"), QStringLiteral("42"), queuedBill(QStringLiteral("S-1")));
    auto cubit = make();
    runTask(cubit->sync());
    EXPECT_TRUE(cubit->state().error.has_value());
    ASSERT_EQ(rig.queue.all().size(), 1);
    // Still under the same id, so the next run can repeat key and body together.
    EXPECT_EQ(rig.queue.all().first().id, QStringLiteral("k"));
    EXPECT_EQ(rig.queue.all().first().body, QJsonValue(queuedBill(QStringLiteral("S-9"))));
}

TEST_F(SyncCubitTest, BillWithoutTextNumberIsNotRenumbered)
{
    // The number is a JSON number, not text, so the 409 is treated as a plain refusal after a
    // single post.
    keep(QStringLiteral("k"), QStringLiteral("42"), QJsonObject {{QStringLiteral("number"), 5}});
    answerBills({{"k", FakeAnswer::error(409, QStringLiteral("Number already used"))}});
    auto cubit = make();
    runTask(cubit->sync());
    EXPECT_EQ(service.requestsTo("POST", QStringLiteral("/invoices")).size(), 1);
    EXPECT_EQ(rig.queue.all().first().error, QStringLiteral("Number already used"));
}

// --- Runs that stop

TEST_F(SyncCubitTest, FailuresThatAreNotRefusalsStopTheRunAndMarkNothing)
{
    // A 403 belongs here although it carries a message: it stops the run, where a 422 would mark
    // the bill and let the run go on.
    const struct
    {
        const char *name;
        FakeAnswer answer;
        QString message;
    } rows[] = {
        {"connection lost", FakeAnswer::drop(), offlineText},
        {"session expired", FakeAnswer::bare(401),
         QStringLiteral("Your session has expired. Please sign in again.")},
        {"forbidden", FakeAnswer::error(403, QStringLiteral("Not allowed")), QStringLiteral("Not allowed")},
        {"server fault", FakeAnswer::bare(503),
         QStringLiteral("The server had a problem (error 503). Please try again in a moment.")},
        {"slow answer", FakeAnswer::never(),
         QStringLiteral("The server took too long to answer. Please try again.")},
    };
    for (const auto &row : rows) {
        // The rows share one fixture, so the queue, stored time and request log are cleared first;
        // leftovers would distort the checks below.
        for (const PendingSave &p : rig.queue.all())
            runTask(rig.queue.remove(p.id));
        rig.prefs.values.remove(QStringLiteral("last-sync|42"));
        service.clearRequests();
        keep(QStringLiteral("a"));
        keep(QStringLiteral("b"));
        keep(QStringLiteral("c"));
        answerBills({{"b", row.answer}});
        auto cubit = make();
        runTask(cubit->sync());

        // a was saved before the fault and is gone. c would have been accepted, so its being kept
        // shows that the run ended at b.
        EXPECT_EQ(keptIds(), (QStringList {QStringLiteral("b"), QStringLiteral("c")})) << row.name;
        // The bill that met the fault is not blamed for it: without an error or a counted attempt
        // it still waits for the next run.
        for (const PendingSave &p : rig.queue.all()) {
            EXPECT_FALSE(p.error.has_value()) << row.name;
            EXPECT_EQ(p.attempts, 0) << row.name;
        }
        const SyncState &s = cubit->state();
        EXPECT_EQ(s.error, row.message) << row.name;
        EXPECT_FALSE(s.lastResult.has_value()) << row.name;
        EXPECT_FALSE(s.lastSyncAt.has_value()) << row.name;
        EXPECT_TRUE(s.dailyDue) << row.name;
        EXPECT_FALSE(rig.prefs.values.contains(QStringLiteral("last-sync|42"))) << row.name;
        EXPECT_TRUE(service.requestsTo("GET", QStringLiteral("/firm")).isEmpty()) << row.name;
        EXPECT_TRUE(service.requestsTo("POST", QStringLiteral("/invoices")).size() >= 2) << row.name;
    }
    QCoreApplication::processEvents();
    // Bill a was saved in each row, but a run that stops is expected to announce no topic.
    EXPECT_TRUE(topics.isEmpty());
}

TEST_F(SyncCubitTest, RefreshFailureStopsOnlyWhenItSaysNothingAboutTheRequest)
{
    // The queue is empty, so the refresh is the step that fails. A 404 is an answer about that
    // request and the run still completes; a 500, a 401 or a lost connection says nothing about it
    // and leaves neither a result nor a stored time.
    const struct
    {
        FakeAnswer answer;
        bool completes;
    } rows[] = {
        {FakeAnswer::bare(404), true},
        {FakeAnswer::bare(500), false},
        {FakeAnswer::bare(401), false},
        {FakeAnswer::drop(), false},
    };
    for (const auto &row : rows) {
        rig.prefs.values.remove(QStringLiteral("last-sync|42"));
        service.on("GET", QStringLiteral("/firm"), row.answer);
        auto cubit = make();
        runTask(cubit->sync());
        EXPECT_EQ(cubit->state().lastResult.has_value(), row.completes);
        EXPECT_EQ(cubit->state().error.has_value(), !row.completes);
        EXPECT_EQ(rig.prefs.values.contains(QStringLiteral("last-sync|42")), row.completes);
    }
}

TEST_F(SyncCubitTest, CompanySwitchDuringTheRunStopsBeforeTheNextBill)
{
    keep(QStringLiteral("a"));
    keep(QStringLiteral("b"));
    service.setHandler([this](const FakeRequest &r) -> std::optional<FakeAnswer> {
        // Changes the session while the first post is unanswered, then returns nullopt so the
        // registered 201 completes it. Bill a therefore leaves the queue, while b belongs to firm
        // 42 and must not go out under firm 7.
        if (r.path == QStringLiteral("/invoices"))
            rig.signIn(7, QStringLiteral("u1")); // another company signed in while the first bill is sent
        return std::nullopt;
    });
    auto cubit = make();
    runTask(cubit->sync());
    EXPECT_EQ(service.requestsTo("POST", QStringLiteral("/invoices")).size(), 1);
    EXPECT_EQ(keptIds(), QStringList {QStringLiteral("b")});
    EXPECT_FALSE(rig.queue.all().first().error.has_value());
    EXPECT_TRUE(cubit->state().error.has_value());
    EXPECT_FALSE(rig.prefs.values.contains(QStringLiteral("last-sync|42")));
}

TEST_F(SyncCubitTest, SecondSyncWhileRunningIsIgnored)
{
    keep(QStringLiteral("a"));
    // The delay keeps the first run unfinished while the second sync() is called.
    service.on("POST", QStringLiteral("/invoices"), FakeAnswer::json(QJsonObject {}, 201).after(100));
    auto cubit = make();
    auto first = cubit->sync();
    EXPECT_TRUE(cubit->state().syncing);
    runTask(cubit->sync());
    runTask(std::move(first));
    EXPECT_EQ(service.requestsTo("POST", QStringLiteral("/invoices")).size(), 1);
    EXPECT_EQ(cubit->state().lastResult, QStringLiteral("1 save sent"));
}

// --- Firm, reminder and queue changes

TEST_F(SyncCubitTest, DailyReminderTurnsDueAfterLocalMidnight)
{
    // The last sync is at 23:59:00 and the clock moves from 23:59:30 to 00:00:20. That is 80
    // seconds after the sync, yet the reminder is due, because the calendar day counts and not the
    // hours passed.
    rig.prefs.values.insert(QStringLiteral("last-sync|42"), QStringLiteral("2026-05-09T23:59:00.000"));
    now = QDateTime(QDate(2026, 5, 9), QTime(23, 59, 30));
    auto cubit = make();
    EXPECT_FALSE(cubit->state().dailyDue);
    EXPECT_EQ(cubit->state().lastSyncAt, QDateTime(QDate(2026, 5, 9), QTime(23, 59)));
    now = QDateTime(QDate(2026, 5, 10), QTime(0, 0, 20));
    cubit->checkDaily();
    EXPECT_TRUE(cubit->state().dailyDue);
}

TEST_F(SyncCubitTest, FirmSwitchShowsThatFirmsBillsAndLastSync)
{
    keep(QStringLiteral("a"));
    keep(QStringLiteral("x"), QStringLiteral("7"));
    rig.prefs.values.insert(QStringLiteral("last-sync|7"), QStringLiteral("2026-05-10T08:00:00.000"));
    auto cubit = make();
    ASSERT_EQ(cubit->state().pending.size(), 1);
    EXPECT_EQ(cubit->state().pending.first().id, QStringLiteral("a"));
    EXPECT_FALSE(cubit->state().lastSyncAt.has_value());

    // The session changes first and the firm id is announced after it, so the reload finds firm 7
    // signed in.
    rig.signIn(7, QStringLiteral("u1"));
    firmIds.push(QStringLiteral("7"));
    // Firm 42 has no last sync, so this turns true once the data of firm 7 is in.
    ASSERT_TRUE(waitUntil([&] { return cubit->state().lastSyncAt.has_value(); }));
    ASSERT_EQ(cubit->state().pending.size(), 1);
    EXPECT_EQ(cubit->state().pending.first().id, QStringLiteral("x"));
    EXPECT_FALSE(cubit->state().dailyDue);
}

// A secure store that cannot be read (a locked keyring) stops a run with a sentence the user can act on and
// keeps the bills as they were; after a firm change the reload's failure is shown, with no firm's bills.
TEST_F(SyncCubitTest, AnUnreadableSecureStoreIsSaidPlainly)
{
    keep(QStringLiteral("a"));
    auto cubit = make();
    ASSERT_EQ(cubit->state().pending.size(), 1);
    // Set after make(), so the bill is already in the state when reads begin to fail.
    rig.secure.refuseReads = true;
    runTask(cubit->sync());
    EXPECT_EQ(cubit->state().error, TokenStore::unreadableMessage());
    EXPECT_FALSE(cubit->state().syncing);
    ASSERT_EQ(rig.queue.all().size(), 1);
    EXPECT_FALSE(rig.queue.all().first().error.has_value()) << "not counted as refused";
    EXPECT_EQ(rig.queue.all().first().attempts, 0);

    firmIds.push(QStringLiteral("7"));
    // Waits for the emptied list rather than the error, which already has the same text from the
    // run above.
    ASSERT_TRUE(waitUntil([&] { return cubit->state().pending.isEmpty(); }));
    EXPECT_EQ(cubit->state().error, TokenStore::unreadableMessage());

    // Readable again, the next firm change shows that firm's bills.
    rig.secure.refuseReads = false;
    firmIds.push(QStringLiteral("42"));
    ASSERT_TRUE(waitUntil([&] { return cubit->state().pending.size() == 1; }));
    EXPECT_FALSE(cubit->state().error.has_value());
}

TEST_F(SyncCubitTest, NotesKeptBillsDiscardsAndMirrorsTheOnlineFlag)
{
    auto cubit = make();
    // Kept after make(), so the queue has the bill while the state does not show it until
    // noteQueued().
    keep(QStringLiteral("a"));
    EXPECT_TRUE(cubit->state().pending.isEmpty());
    cubit->noteQueued();
    EXPECT_EQ(cubit->state().pending.size(), 1);
    runTask(cubit->discard(QStringLiteral("a")));
    EXPECT_TRUE(cubit->state().pending.isEmpty());
    EXPECT_TRUE(rig.queue.all().isEmpty());

    rig.pointAt(FakeService::refusedBase());
    // Built by hand with an empty refresh function, which is enough because no sync is run on this
    // cubit.
    auto second = std::make_shared<SyncCubit>(*rig.client, rig.prefs, bus, firmIds, SyncCubit::Refresh {},
                                              [this] { return now; });
    runTask(second->load());
    // The failing request is made on the client directly, not by the cubit, so the flag shows that
    // the cubit follows what other requests learn about the connection.
    EXPECT_THROW(runTask(rig.client->get(QStringLiteral("/parties"))), ApiException);
    ASSERT_TRUE(waitUntil([&] { return !second->state().online; }));
    second->close();
}

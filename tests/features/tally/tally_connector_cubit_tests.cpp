/*
 * Drives TallyConnectorCubit against a fake Tally and a local service, and checks its schedule,
 * lock, sign-in handling, settings, unlinking and the outbox of vouchers on their way into Tally.
 * The fixture's connector takes its time from `now`, so a test moves the clock with tickAt(),
 * which runs one tick to its end before the state is looked at. Results are read from the cubit's
 * state, from the requests and vouchers FakeTally recorded, and from what the server holds. Some
 * tests add the badges, the dialog or the company list to check what the user sees. The last test
 * uses canned answers instead of the local service.
 */
#include "core/api_client.h"
#include "core/id_stream.h"
#include "data/models/firm.h"
#include "data/models/json_reader.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/tally_repository.h"
#include "data/tally/tally_client.h"
#include "features/tally/connector_lock.h"
#include "features/tally/tally_companies_list.h"
#include "features/tally/tally_company_row.h"
#include "features/tally/tally_connector_cubit.h"
#include "features/tally/tally_texts.h"
#include "features/tally/tally_waiting_badges.h"
#include "features/tally/tally_waiting_dialog.h"
#include "platform/file_lock.h"
#include "support/e2e/service_fixture.h"
#include "support/fake_tally.h"
#include "support/lossy_proxy.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane::test {
namespace {

const int kWait = test::waitBound();
const QString kAsha = u"Asha Traders"_s;
const QString kAshaGuid = u"asha-guid"_s;
const QString kBina = u"Bina Stores"_s;
const QString kBinaGuid = u"bina-guid"_s;
// This id is handed to the connector. Pushing the same value into signIns signs it in, and pushing
// nullopt signs it out.
const QString kOwner = u"owner|firm"_s;

// A text that does not fit the format gives an invalid QDateTime, not an error, so the times in
// the tables must be written out to the second.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm:ss"_s);
}

// The connector against FakeTally and the local service in this process, signed in as the demo owner, with
// a clock the test sets and the lock file in a folder of its own.
class TallyConnectorTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceSetup setup;
        setup.limits.tally.reclaimAfterMs = 0;
        setup.limits.tally.testRoutes = true;
        startService(setup);
        // A failed ASSERT inside a helper returns from that helper alone, so SetUp() has to ask
        // before it goes on.
        ASSERT_FALSE(HasFatalFailure());
        startClient(ApiClient::Timeouts {5000ms, 60000ms});
        m_repo = std::make_unique<TallyRepository>(*m_api);

        addCompany(kAsha, kAshaGuid);
        now = at("2025-06-02 10:00:00");
    }

    // Some tests never fill this member and one resets it, hence the check. The connector is
    // closed before the base class takes down what it talks to.
    void TearDown() override
    {
        if (cubit)
            cubit->close();
        ServiceFixture::TearDown();
    }

    // Gives each company one ledger and one sale, so a first sync must count one voucher. It may
    // be called while the connector runs, which is how a test opens a second company in Tally.
    void addCompany(const QString &name, const QString &guid)
    {
        tally.addCompany(name, guid, u"20240401"_s);
        tally.addLedger(name, FakeTallyLedger {u"Ravi Stores"_s, u"Sundry Debtors"_s, 1200, {}, {}});
        tally.addSale(name, u"2024-04-11"_s, u"1"_s, u"Ravi Stores"_s, 100);
    }

    // Stores settings pointing at FakeTally (changed by `adjust`), makes the connector and starts it
    // signed in as the owner; waits for the first check and load.
    void start(const std::function<void(TallyConnectorSettings &)> &adjust = {})
    {
        TallyConnectorSettings settings;
        settings.host = u"127.0.0.1"_s;
        settings.port = tally.port();
        if (adjust)
            adjust(settings);
        // Written before the connector is made, because it takes its settings from this store when
        // it starts.
        runTask(m_stores.prefs.write(u"tally.connector"_s, QString::fromUtf8(settings.toJson())));
        signIns.push(kOwner);
        // The clock callback reads the member on each call, so changing `now` moves time for a
        // connector that is already running.
        cubit = std::make_shared<TallyConnectorCubit>(*m_repo, m_stores.prefs, signIns, kOwner,
                                                      ConnectorLock::create(m_dir.path()),
                                                      [this] { return now; });
        cubit->start();
        // Waits until the first check has ended, whichever way it went. A test that needs Tally to
        // be connected has to check that itself.
        ASSERT_TRUE(waitUntil(
            [this] { return state().loaded && state().connection != TallyConnection::checking; }, kWait));
    }

    const TallyConnectorState &state() const { return cubit->state(); }

    void tickAt(const char *time)
    {
        now = at(time);
        runTask(cubit->tick(), kWait);
    }

    // Full syncs so far: each reads the ledgers once.
    qsizetype fullSyncs() const { return tally.requestsFor(u"JQLedgers"_s).size(); }

    const TallyCompany *linked(const QString &guid) const { return state().linkedFor(guid); }

    // The number sets both the voucher's name and its amounts, so jobs can be told apart. For n =
    // 2 the voucher is APP-2 with entries of 52 and -52, which add up to zero as double entry
    // requires.
    QJsonObject saleJob(int n) const
    {
        const QJsonObject voucher {
            {u"voucherType"_s, u"Sales"_s},
            {u"baseType"_s, u"Sales"_s},
            {u"date"_s, u"2024-04-20"_s},
            {u"number"_s, u"APP-%1"_s.arg(n)},
            {u"party"_s, u"Ravi Stores"_s},
            {u"entries"_s,
             QJsonArray {QJsonObject {{u"ledger"_s, u"Ravi Stores"_s}, {u"amount"_s, 50.0 + n}},
                         QJsonObject {{u"ledger"_s, u"Sales"_s}, {u"amount"_s, -50.0 - n}}}},
            {u"items"_s, QJsonArray {}}};
        return QJsonObject {{u"action"_s, u"create"_s}, {u"voucher"_s, voucher}};
    }

    // Posts straight to the server, past the connector, which meets the jobs at its next push.
    void seedJobs(const QString &companyId, const QJsonArray &jobs)
    {
        runTask(m_api->post(u"/tally/companies/"_s + companyId + u"/outbox/seed"_s,
                            QJsonObject {{u"jobs"_s, jobs}}),
                kWait);
    }

    // The sale that addCompany() enters is numbered "1", so the prefix counts just the vouchers
    // that came through the outbox.
    int appVouchers(const QString &company) const
    {
        int count = 0;
        for (const FakeTallyVoucher &v : tally.liveVouchers(company))
            count += v.number.startsWith(u"APP-"_s) ? 1 : 0;
        return count;
    }

    // Holds the companies and records each request it gets; the tests count those requests to tell
    // whether a sync or a check took place.
    FakeTally tally;
    IdStream signIns;
    QDateTime now;
    std::shared_ptr<TallyConnectorCubit> cubit;
    std::unique_ptr<TallyRepository> m_repo;
};

// --- The schedule ---------------------------------------------------------------------------------------

TEST_F(TallyConnectorTest, IntervalScheduleForcesASyncAtMostEveryHalfHour)
{
    start();
    // `due` means the tick recorded an automatic sync, and `forced` means it also read the ledgers
    // again. A tick can be due without being forced, as at 10:15:30.
    struct Step
    {
        const char *time;
        bool due;
        bool forced;
    };
    // Whole minutes count, against an interval of 15. From 10:00:30 to 10:15:00 is 14.5 minutes,
    // taken as 14, so nothing is due; thirty seconds later it is 15. The same sum puts the next
    // sync at 10:30:30, by then 30 minutes after the forced one.
    const Step steps[] = {
        {"2025-06-02 10:00:30", true, true}, // the first tick after signing in
        {"2025-06-02 10:01:00", false, false},
        {"2025-06-02 10:15:00", false, false}, // 14 whole minutes since the last
        {"2025-06-02 10:15:30", true, false},
        {"2025-06-02 10:30:00", false, false},
        {"2025-06-02 10:30:30", true, true}, // 30 minutes since the last forced sync
    };
    for (const Step &step : steps) {
        // Copied, not referenced, because the tick replaces the value it is compared with.
        const std::optional<QDateTime> before = state().lastAutoSync;
        const qsizetype syncs = fullSyncs();
        tickAt(step.time);
        EXPECT_EQ(state().lastAutoSync != before, step.due) << step.time;
        if (step.due) {
            EXPECT_EQ(state().lastAutoSync, at(step.time)) << step.time;
        }
        EXPECT_EQ(fullSyncs() - syncs, step.forced ? 1 : 0) << step.time;
    }
    ASSERT_TRUE(linked(kAshaGuid));
    EXPECT_TRUE(linked(kAshaGuid)->lastSyncAt);
    EXPECT_EQ(linked(kAshaGuid)->voucherCount, 1);
    EXPECT_FALSE(state().syncing);
    EXPECT_TRUE(state().progress.isEmpty());
}

TEST_F(TallyConnectorTest, DailyScheduleIsDueOnceADayFromItsTime)
{
    // Set before start(), so the connector begins an hour after the daily time of 20:00 and has no
    // earlier sync on record.
    now = at("2025-06-02 21:00:00");
    start([](TallyConnectorSettings &s) {
        s.atTime = true;
        s.time = u"20:00"_s;
    });
    // The sync at 21:00 serves for 2 June, so the next one falls due at 20:00 on 3 June, 23 hours
    // later. The schedule goes by the time of day, not by 24 hours since the last sync.
    const std::pair<const char *, bool> steps[] = {
        {"2025-06-02 21:00:00", true}, // started after today's time: due at once
        {"2025-06-02 21:00:30", false}, {"2025-06-03 19:59:30", false},
        {"2025-06-03 20:00:00", true},  {"2025-06-03 20:00:30", false},
    };
    for (const auto &[time, due] : steps) {
        now = at(time);
        // Asked before the tick, because a tick that syncs also records it, after which due()
        // answers false.
        EXPECT_EQ(cubit->due(), due) << time;
        runTask(cubit->tick(), kWait);
    }
}

TEST_F(TallyConnectorTest, ACompanyOpenedBetweenDueTicksIsSyncedByTheNextTick)
{
    start();
    tickAt("2025-06-02 10:00:30");
    const qsizetype syncs = fullSyncs();
    // Opened thirty seconds after a sync, when the schedule itself has nothing due. The new
    // company has never been synced, and that alone makes the next tick take it.
    addCompany(kBina, kBinaGuid);
    tickAt("2025-06-02 10:01:00");
    EXPECT_EQ(fullSyncs() - syncs, 1) << "only the new company is synced";
    ASSERT_TRUE(linked(kBinaGuid));
    EXPECT_TRUE(linked(kBinaGuid)->lastSyncAt);
    tickAt("2025-06-02 10:01:30");
    EXPECT_EQ(fullSyncs() - syncs, 1) << "an open company is not synced again before the next due tick";
}

TEST_F(TallyConnectorTest, ExcludedCompaniesAreLeftToSyncCompanyAlone)
{
    addCompany(kBina, kBinaGuid);
    // Exclusion goes by GUID and is in the stored settings before the connector first runs, so the
    // company is skipped from the first tick.
    start([](TallyConnectorSettings &s) { s.excluded = {kBinaGuid}; });
    tickAt("2025-06-02 10:00:30");
    runTask(cubit->syncAll(true), kWait);
    EXPECT_TRUE(linked(kAshaGuid));
    EXPECT_FALSE(linked(kBinaGuid)) << "skipped by the schedule and by syncAll";

    // Naming the company directly overrides its exclusion, which holds back the scheduled and the
    // collective sync.
    runTask(cubit->syncCompany(kBinaGuid), kWait);
    ASSERT_TRUE(linked(kBinaGuid));
    EXPECT_TRUE(linked(kBinaGuid)->lastSyncAt);

    // A company that is not open does not make the call throw; the message is kept in the state
    // under the GUID that was asked for.
    runTask(cubit->syncCompany(u"closed-guid"_s), kWait);
    EXPECT_EQ(state().errors.value(u"closed-guid"_s),
              u"That company is not open in Tally. Open it in TallyPrime, then sync."_s);
}

TEST_F(TallyConnectorTest, UnlinkRemovesTheCompanyAndStopsSyncingItHere)
{
    start();
    tickAt("2025-06-02 10:00:30");
    ASSERT_TRUE(linked(kAshaGuid));
    runTask(cubit->unlink(*linked(kAshaGuid)), kWait);
    EXPECT_FALSE(linked(kAshaGuid));
    EXPECT_TRUE(state().settings.excluded.contains(kAshaGuid));
    // The exclusion has to reach the stored settings as well as the state, or the company would be
    // synced again after a restart.
    EXPECT_TRUE(m_stores.prefs.read(u"tally.connector"_s)->contains(kAshaGuid));
    const qsizetype syncs = fullSyncs();
    // Thirty minutes after the last forced sync, so the ledgers would be read again here if the
    // company were still included.
    tickAt("2025-06-02 10:30:30");
    EXPECT_EQ(fullSyncs(), syncs);
    EXPECT_TRUE(runTask(m_repo->companies(), kWait).isEmpty());

    // The server does not know this id, so unlink() throws. The GUID must not be excluded by then,
    // which means the exclusion has to wait for the server's answer.
    TallyCompany gone = TallyCompany {};
    gone.id = u"no-such-company"_s;
    gone.guid = kBinaGuid;
    EXPECT_ANY_THROW(runTask(cubit->unlink(gone), kWait));
    EXPECT_FALSE(state().settings.excluded.contains(kBinaGuid)) << "a failed unlink changes nothing";
}

// An unlink whose answer was lost may have been made: the linked companies read again, and one the server no
// longer holds is shown unlinked and stops syncing here, as after an answered unlink; it is not linked again
// by the next tick.
TEST_F(TallyConnectorTest, AnUnlinkWhoseAnswerWasLostEndsAsTheServerHoldsIt)
{
    // The proxy sits between the client and the service and can hold back an answer to a request
    // the service has already carried out.
    LossyProxy proxy(QUrl(m_service->baseUrl()).port());
    std::unique_ptr<ApiClient> lossy =
        m_stores.ownedClientAt(proxy.base(), ApiClient::Timeouts {5000ms, 60000ms});
    // Replaced before start(), which builds the connector on whatever m_repo holds then.
    m_repo = std::make_unique<TallyRepository>(*lossy);
    start();
    tickAt("2025-06-02 10:00:30");
    ASSERT_TRUE(linked(kAshaGuid));
    // Up to two answers are lost, so a repeated DELETE goes unanswered as well. The check below
    // asks for at least one, as the number of tries is up to the client.
    proxy.dropNextAnswer("DELETE /api/v1/tally/companies/", 2);
    runTask(cubit->unlink(*linked(kAshaGuid)), kWait);
    EXPECT_GE(proxy.lost(), 1);
    EXPECT_FALSE(linked(kAshaGuid));
    EXPECT_TRUE(state().settings.excluded.contains(kAshaGuid));
    tickAt("2025-06-02 10:30:30");
    EXPECT_FALSE(linked(kAshaGuid)) << "linked again by the next tick";
    EXPECT_TRUE(runTask(m_repo->companies(), kWait).isEmpty());
    // Closed and dropped here because the proxy and its client are locals, gone before TearDown()
    // runs.
    cubit->close();
    cubit.reset();
}

// Settings this PC could not store are not shown as in force: the company goes back to syncing (or the old
// schedule stays) and the list says why.
TEST_F(TallyConnectorTest, SettingsThatCouldNotBeStoredGoBackAndSayWhy)
{
    start();
    // A copy, since state() returns a reference that follows later changes.
    const TallyConnectorSettings before = state().settings;
    // Counts the writes to refuse, so it is used up by the next one. That is why it is set again
    // before the schedule is saved, and why the last call goes through without a reset.
    m_stores.prefs.refuseWrites = 1;
    EXPECT_NO_THROW(runTask(cubit->setSyncing(kAshaGuid, false), kWait));
    EXPECT_EQ(state().settings, before) << "the company is still synced, as stored";
    EXPECT_EQ(state().error, u"Could not save the Tally settings on this PC. Try again."_s);

    TallyConnectorSettings schedule = before;
    schedule.intervalMinutes = 5;
    m_stores.prefs.refuseWrites = 1;
    EXPECT_NO_THROW(runTask(cubit->saveSettings(schedule), kWait));
    EXPECT_EQ(state().settings, before);

    // Stored the next time: in force, and the message goes.
    EXPECT_NO_THROW(runTask(cubit->setSyncing(kAshaGuid, false), kWait));
    EXPECT_TRUE(state().settings.excluded.contains(kAshaGuid));
    EXPECT_FALSE(state().error);
}

TEST_F(TallyConnectorTest, SavingANewPortChecksTallyAgainANewScheduleDoesNot)
{
    start();
    QList<TallyConnection> seen;
    // Notes the connection at each change. The checking stage is over by the time saveSettings()
    // returns, so the final state could not show whether it happened.
    QObject::connect(cubit.get(), &HolderBase::changed, [&] { seen.append(state().connection); });

    TallyConnectorSettings schedule = state().settings;
    schedule.intervalMinutes = 5;
    runTask(cubit->saveSettings(schedule), kWait);
    EXPECT_FALSE(seen.contains(TallyConnection::checking));
    EXPECT_EQ(state().connection, TallyConnection::connected);
    EXPECT_TRUE(m_stores.prefs.read(u"tally.connector"_s)->contains(u"\"intervalMinutes\":5"_s));

    // Listening lets the system choose a free port, and closing it again leaves a port that
    // refuses connections. The number is read before close(), after which serverPort() gives 0.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    TallyConnectorSettings moved = state().settings;
    moved.port = port;
    runTask(cubit->saveSettings(moved), kWait);
    EXPECT_TRUE(seen.contains(TallyConnection::checking));
    EXPECT_EQ(state().connection, TallyConnection::notRunning);
    // The companies listed by the earlier check must not linger once Tally cannot be reached.
    EXPECT_TRUE(state().tallyCompanies.isEmpty());
}

// --- One run at a time ----------------------------------------------------------------------------------

TEST_F(TallyConnectorTest, ATickDuringASlowPushDoesNothing)
{
    start();
    tickAt("2025-06-02 10:00:30");
    ASSERT_TRUE(linked(kAshaGuid));
    seedJobs(linked(kAshaGuid)->id, QJsonArray {saleJob(1), saleJob(2)});
    // Slows each answer down, so the push is still under way while the loop below tries to get in.
    tally.knobs().delayMs = 300;

    now = at("2025-06-02 10:01:00");
    auto push = cubit->tick(); // not due: checks Tally, then pushes the outbox
    // The push was started without being waited for; busy() tells that it has really begun.
    ASSERT_TRUE(waitUntil([this] { return cubit->busy(); }, kWait));
    // At 10:15:30 the schedule is due and at 11:00:00 a forced sync is as well, so at these times
    // it is the running push, not the clock, that holds the tick back.
    for (const char *time : {"2025-06-02 10:01:30", "2025-06-02 10:15:30", "2025-06-02 11:00:00"}) {
        const qsizetype requests = tally.requests().size();
        tickAt(time);
        EXPECT_EQ(tally.requests().size(), requests) << time << ": not even a check";
        runTask(cubit->syncAll(true), kWait);
        runTask(cubit->sendQueued(), kWait);
        EXPECT_EQ(tally.requests().size(), requests) << time;
    }
    runTask(std::move(push), kWait);
    EXPECT_EQ(appVouchers(kAsha), 2) << "each voucher lands once";
    tally.knobs().delayMs = 0;
    // An accepted voucher leaves the outbox, so an empty one shows that both results got back to
    // the server.
    EXPECT_TRUE(runTask(m_repo->outbox(linked(kAshaGuid)->id), kWait).isEmpty());
}

// --- Sign-in and the lock -------------------------------------------------------------------------------

TEST_F(TallyConnectorTest, SigningOutStopsTheRunBeforeItsNextRequestAndThenFreesTheLock)
{
    start();
    // Leaves room to sign out while a request is still being answered.
    tally.knobs().delayMs = 200;
    auto run = cubit->syncAll(true);
    ASSERT_TRUE(waitUntil([this] { return state().syncing; }, kWait));
    signIns.push(std::nullopt);

    FileLock other(m_dir.filePath(ConnectorLock::fileName()));
    EXPECT_EQ(other.tryLock(), FileLock::Outcome::HeldElsewhere) << "held while the run is still stopping";
    runTask(std::move(run), kWait);
    const qsizetype requests = tally.requests().size();
    EXPECT_FALSE(state().syncing);
    EXPECT_TRUE(state().linked.isEmpty());
    EXPECT_TRUE(state().errors.isEmpty());
    EXPECT_FALSE(state().loaded);
    // Asks the server and not the connector, whose list is already empty. The run may have been
    // stopped before or after it linked the company, so both are accepted, but not a finished
    // sync.
    const QList<TallyCompany> onServer = runTask(m_repo->companies(), kWait);
    EXPECT_TRUE(onServer.isEmpty() || !onServer.first().lastSyncAt)
        << "the run never finished under the signed-out session";
    EXPECT_EQ(other.tryLock(), FileLock::Outcome::Held) << "released once the run stopped";
    // Let go of again, so the last check can show that ticks and syncs with nobody signed in do
    // not take the lock.
    other.unlock();

    // Nothing runs for nobody.
    tickAt("2025-06-02 10:00:30");
    runTask(cubit->syncAll(true), kWait);
    EXPECT_EQ(tally.requests().size(), requests);
    EXPECT_EQ(other.tryLock(), FileLock::Outcome::Held);
}

TEST_F(TallyConnectorTest, ClosingWhileTallyIsSilentLetsTheConnectorGoAtOnce)
{
    // Set before the connector exists, so its very first check hangs. The fixture's start() is of
    // no use here, as it waits for that check to end.
    tally.knobs().silentAfter = 0; // takes every request and answers none
    TallyConnectorSettings settings;
    settings.host = u"127.0.0.1"_s;
    settings.port = tally.port();
    runTask(m_stores.prefs.write(u"tally.connector"_s, QString::fromUtf8(settings.toJson())));
    signIns.push(kOwner);
    auto connector =
        std::make_shared<TallyConnectorCubit>(*m_repo, m_stores.prefs, signIns, kOwner,
                                              ConnectorLock::create(m_dir.path()), [this] { return now; });
    connector->start();
    ASSERT_TRUE(waitUntil([this] { return !tally.requests().isEmpty(); }, kWait)) << "the check is under way";
    // Expires when the last owner lets go. Anything that still holds the connector, such as an
    // unfinished check, would keep it from expiring.
    const std::weak_ptr<TallyConnectorCubit> kept = connector;
    connector->close();
    connector.reset();
    // The check's own time-out is 5 s; closing must not wait for it. The bound leaves a loaded machine room
    // while staying short of that time-out.
    EXPECT_TRUE(waitUntil([&] { return kept.expired(); }, 4000));
}

TEST_F(TallyConnectorTest, AnotherConnectorHoldingTheLockMakesThisOneOnlyWatch)
{
    // Taken before the connector starts, so it never gets the chance to be first.
    FileLock other(m_dir.filePath(ConnectorLock::fileName()));
    ASSERT_EQ(other.tryLock(), FileLock::Outcome::Held);
    start();
    tickAt("2025-06-02 10:00:30");
    EXPECT_TRUE(state().elsewhere);
    EXPECT_EQ(state().connection, TallyConnection::connected) << "ticks still check Tally quietly";
    // A sync asked for by hand is held back by the lock just like the scheduled one.
    runTask(cubit->syncAll(true), kWait);
    runTask(cubit->syncCompany(kAshaGuid), kWait);
    EXPECT_EQ(fullSyncs(), 0);

    other.unlock();
    // Just thirty seconds on, yet a full sync follows: the tick before it synced nothing, so the
    // first sync is still owed.
    tickAt("2025-06-02 10:01:00");
    EXPECT_FALSE(state().elsewhere);
    EXPECT_EQ(fullSyncs(), 1) << "taken over at the next tick";
}

TEST_F(TallyConnectorTest, ALockThatCannotBeCheckedStopsEverySync)
{
    start();
    // Gives up the working connector before one is made whose lock folder does not exist.
    cubit->close();
    cubit = std::make_shared<TallyConnectorCubit>(*m_repo, m_stores.prefs, signIns, kOwner,
                                                  ConnectorLock::create(m_dir.filePath(u"missing/dir"_s)),
                                                  [this] { return now; });
    cubit->start();
    // The linked companies come from the server, so loading finishes even though the lock cannot
    // be taken.
    ASSERT_TRUE(waitUntil([this] { return state().loaded; }, kWait));
    tickAt("2025-06-02 10:00:30");
    runTask(cubit->syncAll(true), kWait);
    EXPECT_EQ(fullSyncs(), 0);
    ASSERT_TRUE(state().lockError);
    EXPECT_TRUE(state().lockError->startsWith(u"Cannot check the connector lock: "_s))
        << state().lockError->toStdString();
    // A lock that cannot be checked and one held by another connector are told apart, so the user
    // is not sent looking for a second program.
    EXPECT_FALSE(state().elsewhere);
}

// --- What waits to go into Tally ------------------------------------------------------------------------

TEST_F(TallyConnectorTest, ARefusedVoucherShowsAsWaitingAndSendAgainQueuesIt)
{
    start();
    tickAt("2025-06-02 10:00:30");
    ASSERT_TRUE(linked(kAshaGuid));
    const QString companyId = linked(kAshaGuid)->id;
    seedJobs(companyId, QJsonArray {saleJob(1)});
    // Refuses imports for this one push. Normal replies are restored straight after it, so the
    // jobs seeded next and the one sent again can go through later.
    tally.knobs().importReply = FakeTally::ImportReply::Errors;
    tickAt("2025-06-02 10:01:00"); // pushes: Tally refuses the voucher
    tally.knobs().importReply = FakeTally::ImportReply::Normal;
    // Seeded after the push, so these two are still waiting beside the one refused.
    seedJobs(companyId, QJsonArray {saleJob(2), saleJob(3)});

    auto *badges = new TallyWaitingBadges(*m_repo, companyId);
    ASSERT_TRUE(waitUntil([&] { return badges->texts().size() == 2; }, kWait));
    EXPECT_EQ(badges->texts(),
              (QStringList {u"2 entries waiting to go into Tally"_s, u"1 refused by Tally: see why"_s}));
    // Space presses the badges from the keyboard, which opens the dialog as a user without a mouse
    // would.
    QTest::keyClick(badges, Qt::Key_Space);
    TallyWaitingDialog *dialog = badges->window()->findChild<TallyWaitingDialog *>();
    // The dialog may be a child of the badges' window or a window of its own, so both places are
    // searched.
    if (!dialog) {
        for (QWidget *w : QApplication::topLevelWidgets())
            dialog = dialog ? dialog : qobject_cast<TallyWaitingDialog *>(w);
    }
    ASSERT_TRUE(dialog);
    QPushButton *again = nullptr;
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        again = b->text() == u"Send again"_s ? b : again;
    ASSERT_TRUE(again);
    const QList<QLabel *> details = dialog->findChildren<QLabel *>(u"detail"_s);
    // Tally's answer follows a line break inside the detail text, so the search includes the break
    // and does not match the word elsewhere.
    bool tallySaid = false;
    for (QLabel *d : details)
        tallySaid = tallySaid || d->text().contains(u"\nTally: "_s);
    EXPECT_TRUE(tallySaid) << "the refused entry shows Tally's words";
    QTest::keyClick(again, Qt::Key_Space);
    // Sending again turns the refusal back into a waiting entry: 2 + 1 gives 3, and the badge for
    // refusals goes away.
    ASSERT_TRUE(waitUntil([&] { return badges->texts().size() == 1; }, kWait));
    EXPECT_EQ(badges->texts(), QStringList {u"3 entries waiting to go into Tally"_s});

    tickAt("2025-06-02 10:02:00"); // the next push takes all three
    EXPECT_EQ(appVouchers(kAsha), 3);
    dialog->close();
    delete badges;
}

TEST_F(TallyConnectorTest, AnEntryRefusedForItsDateOpensInTheDialogWithTheDateAsSent)
{
    start();
    tickAt("2025-06-02 10:00:30");
    ASSERT_TRUE(linked(kAshaGuid));
    const QString companyId = linked(kAshaGuid)->id;
    // The date is written as 20/04/2024 where saleJob() has 2024-04-20. The dialog must show it
    // just as it was sent, not reformatted or blank.
    QJsonObject job = saleJob(1);
    QJsonObject voucher = job.value(u"voucher"_s).toObject();
    voucher.insert(u"date"_s, u"20/04/2024"_s);
    // A name that reads like markup is shown as it is written.
    voucher.insert(u"party"_s, u"<b>Ravi</b> & Sons"_s);
    // QJsonObject hands out copies, so the changed voucher has to be put back into the job.
    job.insert(u"voucher"_s, voucher);
    seedJobs(companyId, QJsonArray {job});
    tickAt("2025-06-02 10:01:00");

    auto *badges = new TallyWaitingBadges(*m_repo, companyId);
    ASSERT_TRUE(waitUntil([&] { return !badges->texts().isEmpty(); }, kWait));
    QTest::keyClick(badges, Qt::Key_Space);
    TallyWaitingDialog *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        dialog = dialog ? dialog : qobject_cast<TallyWaitingDialog *>(w);
    ASSERT_TRUE(dialog);
    const QList<QLabel *> details = dialog->findChildren<QLabel *>(u"detail"_s);
    ASSERT_EQ(details.size(), 1);
    EXPECT_TRUE(details.first()->text().startsWith(u"20/04/2024 · "_s))
        << details.first()->text().toStdString();
    // A QLabel guesses the format unless told, and would draw the name's tags as bold text, so the
    // format is checked along with the words.
    EXPECT_EQ(details.first()->textFormat(), Qt::PlainText) << "Tally's words are not read as markup";
    const QList<QLabel *> titles = dialog->findChildren<QLabel *>(u"title"_s);
    ASSERT_EQ(titles.size(), 1);
    EXPECT_TRUE(titles.first()->text().endsWith(u" · <b>Ravi</b> & Sons"_s))
        << titles.first()->text().toStdString();
    EXPECT_EQ(titles.first()->textFormat(), Qt::PlainText);
    dialog->close();
    delete badges;
}

TEST_F(TallyConnectorTest, TheCompanyRowShowsARefusalAsSoonAsThePushHearsIt)
{
    start();
    tickAt("2025-06-02 10:00:30");
    ASSERT_TRUE(linked(kAshaGuid));
    const QString companyId = linked(kAshaGuid)->id;
    seedJobs(companyId, QJsonArray {saleJob(1)});
    // Built after the job was seeded, so the row starts with one waiting entry and the later
    // change can only come from the push.
    TallyCompaniesList list(TallyCompanyRow::Services {
        cubit, m_repo.get(), [] { return QString(); }, {}, [] { return QDateTime::currentDateTime(); }});
    ASSERT_EQ(list.rows().size(), 1);
    TallyCompanyRow *row = list.rows().first();
    // The badges arrive after a request to the server, and the row may have none until then, hence
    // the null check first.
    ASSERT_TRUE(waitUntil([&] { return row->waiting() && !row->waiting()->texts().isEmpty(); }, kWait));
    EXPECT_EQ(row->waiting()->texts(), QStringList {u"1 entry waiting to go into Tally"_s});

    // A push between syncs: Tally refuses the voucher and no sync follows.
    tally.knobs().importReply = FakeTally::ImportReply::Errors;
    // Thirty seconds after the sync, so this tick pushes the outbox without syncing. The row has
    // to hear of the refusal from the push itself.
    tickAt("2025-06-02 10:01:00");
    tally.knobs().importReply = FakeTally::ImportReply::Normal;
    ASSERT_TRUE(waitUntil(
        [&] { return row->waiting() && row->waiting()->texts() == QStringList {u"1 refused by Tally: see why"_s}; },
        kWait))
        << row->waiting()->texts().join(u" | "_s).toStdString();
}

// --- Vouchers made in the mirror firm ---------------------------------------------------------------------

class MirrorFirmTest : public TallyConnectorTest
{
protected:
    // Links the company, then works in its mirror firm.
    void openMirror()
    {
        // A failed ASSERT in here returns from this helper alone, so each test that calls it
        // checks HasFatalFailure() next.
        start();
        tickAt("2025-06-02 10:00:30");
        ASSERT_TRUE(linked(kAshaGuid) && linked(kAshaGuid)->mirrorFirmId);
        companyId = linked(kAshaGuid)->id;
        AuthRepository auth(*m_api, m_stores.prefs);
        // Moves the shared client into the mirror firm, so the parties read here and the invoices
        // posted later belong to that firm.
        runTask(auth.switchCompany(*linked(kAshaGuid)->mirrorFirmId), kWait);
        const QJsonArray parties = runTask(m_api->get(u"/parties"_s), kWait).toArray();
        // Finds the party that the sync made from Tally's ledger. An empty id means it did not get
        // across, and no sale could name it.
        for (const QJsonValue &p : parties)
            ravi = p.toObject().value(u"name"_s) == u"Ravi Stores"_s ? p.toObject().value(u"id"_s).toString()
                                                                     : ravi;
        ASSERT_FALSE(ravi.isEmpty());
    }

    // The quantity is 2, so the total is twice the price: 50 gives 100, 70 gives 140 and 80 gives
    // 160. Calling it again with the same price gives the same invoice, which serves as an
    // unchanged save.
    QJsonObject sale(double price) const
    {
        return QJsonObject {
            {u"type"_s, u"sale"_s},
            {u"number"_s, u"M-7"_s},
            {u"partyId"_s, ravi},
            {u"invoiceDate"_s, u"2025-06-02"_s},
            {u"lines"_s,
             QJsonArray {QJsonObject {{u"name"_s, u"Rice"_s}, {u"quantity"_s, 2}, {u"price"_s, price}}}}};
    }

    // Reads the outbox from the server, so it shows a new job before the connector has ticked.
    QList<TallyOutboxRow> waiting() { return runTask(m_repo->outbox(companyId), kWait); }

    // Looks at live vouchers, so a cancelled one drops out and the list becomes empty.
    QList<FakeTallyVoucher> m7() const
    {
        QList<FakeTallyVoucher> out;
        for (const FakeTallyVoucher &v : tally.liveVouchers(kAsha))
            if (v.number == u"M-7"_s)
                out.append(v);
        return out;
    }

    QString companyId;
    QString ravi;
};

TEST_F(MirrorFirmTest, ASaleMadeChangedAndDeletedThereGoesIntoTallyOncePerChange)
{
    openMirror();
    ASSERT_FALSE(HasFatalFailure());
    // The mirror firm opens in the program like any firm.
    const QJsonObject firm = runTask(m_api->get(u"/firm"_s), kWait).toObject();
    // A field the program cannot read throws. It is caught here so that the failure names the
    // field and prints the whole answer.
    try {
        Firm::fromJson(firm);
    } catch (const JsonReadError &e) {
        ADD_FAILURE() << e.path().toStdString() << ": " << e.problem().toStdString() << " in "
                      << QJsonDocument(firm).toJson().toStdString();
    }
    const QJsonObject made = runTask(m_api->post(u"/invoices"_s, sale(50)), kWait).toObject();
    const QString id = made.value(u"id"_s).toString();
    QList<TallyOutboxRow> rows = waiting();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].action, u"create"_s);
    EXPECT_EQ(rows[0].voucher.voucherType, u"Sales"_s);
    EXPECT_EQ(rows[0].voucher.party, u"Ravi Stores"_s);
    EXPECT_DOUBLE_EQ(rows[0].total, made.value(u"total"_s).toDouble());

    tickAt("2025-06-02 10:01:00");
    ASSERT_EQ(m7().size(), 1);
    EXPECT_EQ(m7()[0].party, u"Ravi Stores"_s);
    EXPECT_TRUE(waiting().isEmpty());
    tickAt("2025-06-02 10:02:00");
    // The second tick found an empty outbox; a job left in it would have entered the voucher
    // twice.
    EXPECT_EQ(m7().size(), 1) << "pushed once";

    // Saved again unchanged: Tally has nothing to learn.
    runTask(m_api->put(u"/invoices/"_s + id, sale(50)), kWait);
    EXPECT_TRUE(waiting().isEmpty());

    // Changed: the same voucher is altered.
    runTask(m_api->put(u"/invoices/"_s + id, sale(80)), kWait);
    rows = waiting();
    ASSERT_EQ(rows.size(), 1);
    // Tally already has this voucher, so the change goes as an alteration and not as a second
    // create.
    EXPECT_EQ(rows[0].action, u"alter"_s);
    tickAt("2025-06-02 10:03:00");
    ASSERT_EQ(m7().size(), 1);
    // Two at 80 make 160, and still one voucher carries the number, so the old amount was
    // replaced.
    EXPECT_DOUBLE_EQ(m7()[0].entries.first().amount, 160);

    // Deleted: cancelled in Tally.
    runTask(m_api->del(u"/invoices/"_s + id), kWait);
    rows = waiting();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].action, u"cancel"_s);
    tickAt("2025-06-02 10:04:00");
    EXPECT_TRUE(m7().isEmpty());
    EXPECT_TRUE(waiting().isEmpty());
}

TEST_F(MirrorFirmTest, WhatTallyHasNotTakenYetIsReplacedOrDroppedAndOtherKindsStayOut)
{
    openMirror();
    ASSERT_FALSE(HasFatalFailure());
    const QString id =
        runTask(m_api->post(u"/invoices"_s, sale(50)), kWait).toObject().value(u"id"_s).toString();
    // Changed before any tick, so Tally knows nothing of the sale. The job stays a create and
    // takes the new total, 2 × 70 = 140, since there is no voucher to alter yet.
    runTask(m_api->put(u"/invoices/"_s + id, sale(70)), kWait);
    QList<TallyOutboxRow> rows = waiting();
    ASSERT_EQ(rows.size(), 1) << "the change goes with the first job";
    EXPECT_EQ(rows[0].action, u"create"_s);
    EXPECT_DOUBLE_EQ(rows[0].total, 140);
    runTask(m_api->del(u"/invoices/"_s + id), kWait);
    EXPECT_TRUE(waiting().isEmpty()) << "made and deleted before Tally saw it";

    // An estimate has no place in Tally's books, so saving one must queue nothing.
    QJsonObject estimate = sale(50);
    estimate.insert(u"type"_s, u"estimate"_s);
    runTask(m_api->post(u"/invoices"_s, estimate), kWait);
    EXPECT_TRUE(waiting().isEmpty());

    // Money coming in from a party is what Tally calls a Receipt, so the payment is queued under
    // that voucher type.
    const QJsonObject payment {{u"type"_s, u"in"_s},
                               {u"partyId"_s, ravi},
                               {u"amount"_s, 30},
                               {u"paymentDate"_s, u"2025-06-02"_s},
                               {u"paymentMode"_s, u"cash"_s}};
    runTask(m_api->post(u"/payments"_s, payment), kWait);
    rows = waiting();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].voucher.voucherType, u"Receipt"_s);
    tickAt("2025-06-02 10:01:00");
    EXPECT_TRUE(waiting().isEmpty()) << "Tally took the receipt";
}

TEST_F(MirrorFirmTest, UnlinkingLeavesTheMirrorAnOrdinaryCompany)
{
    openMirror();
    ASSERT_FALSE(HasFatalFailure());
    // Copied before unlinking, which takes away the company the id is read from.
    const QString mirror = *linked(kAshaGuid)->mirrorFirmId;
    runTask(cubit->unlink(*linked(kAshaGuid)), kWait);
    AuthRepository auth(*m_api, m_stores.prefs);
    // Switching in again fetches the user anew, so the flag shows how the server sees the firm
    // after the unlink.
    const AppUser user = runTask(auth.switchCompany(mirror), kWait);
    EXPECT_FALSE(user.fromTally);
    // The firm still accepts a sale, and with no linked company there is no outbox for it to
    // enter.
    runTask(m_api->post(u"/invoices"_s, sale(50)), kWait);
    EXPECT_EQ(runTask(m_api->get(u"/tally/companies"_s), kWait).toArray().size(), 0);
}

TEST_F(TallyConnectorTest, SyncNowIsOffWhileAPushRuns)
{
    start();
    tickAt("2025-06-02 10:00:30");
    ASSERT_TRUE(linked(kAshaGuid));
    seedJobs(linked(kAshaGuid)->id, QJsonArray {saleJob(1)});
    TallyCompaniesList list(TallyCompanyRow::Services {cubit,
                                                       m_repo.get(),
                                                       [] { return QString(); },
                                                       {},
                                                       [] {
                                                           return QDateTime::currentDateTime();
                                                       }});
    // Looks the action up afresh on each call, because rows and menus may be rebuilt when the
    // state changes and an earlier pointer could dangle.
    const auto syncNow = [&]() -> QAction * {
        for (TallyCompanyRow *row : list.rows())
            for (QAction *a : row->menu()->actions())
                if (a->text() == u"Sync now"_s)
                    return a;
        return nullptr;
    };
    ASSERT_TRUE(syncNow());
    EXPECT_TRUE(syncNow()->isEnabled());
    tally.knobs().delayMs = 400;
    now = at("2025-06-02 10:01:00");
    auto push = cubit->tick();
    // Waits for the push itself: the tick checks Tally first, and during that check the action
    // need not be off yet.
    ASSERT_TRUE(waitUntil([&] { return state().pushing; }, kWait));
    ASSERT_TRUE(syncNow());
    EXPECT_FALSE(syncNow()->isEnabled());
    runTask(std::move(push), kWait);
    tally.knobs().delayMs = 0;
    EXPECT_FALSE(state().pushing);
    EXPECT_TRUE(syncNow()->isEnabled());
    EXPECT_EQ(appVouchers(kAsha), 1);
}

// The companies the connector lists tell the kinds their mirror left out in the order the service wrote
// them, as the Tally settings show them.
TEST(TallyConnectorLinked, SkippedKindsShowInTheServicesOrder)
{
    SignedInRig rig;
    // The skipped kinds are written as vouchers, journal, contra, which is not alphabetical. A
    // QJsonObject sorts its keys and would give contra first, so the order survives only if it is
    // taken from the text of the answer.
    rig.service.on(
        "GET", u"/tally/companies"_s,
        FakeAnswer::raw(R"([{"id":"c1","guid":"G-1","name":"Asha Stores","altMstId":10,"altVchId":20,
            "syncedAlterId":20,"voucherCount":5,"ledgerCount":3,"stockItemCount":2,"mirrorReport":{"parties":1,
            "items":2,"invoices":3,"payments":4,"expenses":5,"mismatches":[],
            "skipped":{"vouchers":7,"journal":4,"contra":2}}}])",
                        200, "application/json"));
    TallyRepository repository(rig.api);
    QTemporaryDir folder;
    IdStream signIns;
    signIns.push(kOwner);
    // The Tally client made by the factory below points where connections are refused, so the
    // company shown can come only from the service's answer.
    const QUrl refused = FakeService::refusedBase();
    auto cubit = std::make_shared<TallyConnectorCubit>(
        repository, rig.prefs, signIns, kOwner, ConnectorLock::create(folder.path()),
        [] { return QDateTime(); },
        [refused](const QString &, int) {
            return std::make_unique<TallyClient>(refused.host(), refused.port());
        });
    cubit->start();
    // The wait is for the linked companies alone; whether Tally answers does not matter to the
    // text being checked.
    ASSERT_TRUE(waitUntil([&] { return cubit->state().loaded; }, kWait));
    ASSERT_EQ(cubit->state().linked.size(), 1);
    ASSERT_TRUE(cubit->state().linked.first().mirrorReport.has_value());
    EXPECT_EQ(
        TallyTexts::mirrorCounts(*cubit->state().linked.first().mirrorReport),
        u"1 parties · 2 items · 3 invoices · 4 payments · 5 expenses · not shown: 7 vouchers, 4 journal, "
        u"2 contra"_s);
    cubit->close();
}

} // namespace
} // namespace orvane::test

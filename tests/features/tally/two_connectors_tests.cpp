#include "data/repositories/tally_repository.h"
#include "data/tally/tally_client.h"
#include "data/tally/tally_sync.h"
#include "support/e2e/service_fixture.h"
#include "support/fake_tally.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane::test {
namespace {

const int kWait = test::waitBound();
const QString kProbe = QStringLiteral(ORVANE_TEST_BIN_DIR "/connector_probe");
const QString kCompany = u"Asha Traders"_s;

// One connector_probe process and the ticks it reported.
struct Probe
{
    QProcess process;
    QStringList ticks; // "held" or "elsewhere", one per tick

    void read()
    {
        while (process.canReadLine()) {
            const QStringList parts = QString::fromUtf8(process.readLine()).trimmed().split(u' ');
            if (parts.size() == 3 && parts[0] == u"TICK"_s)
                ticks.append(parts[2]);
        }
    }
};

// Two connectors on one PC (two processes, one lock folder) against one FakeTally and the local service in
// this process: one works, the other only watches, every voucher lands in Tally once, and when the worker
// is killed the watcher takes over.
using TwoConnectors = ServiceFixture;

TEST_F(TwoConnectors, OneWorksTheOtherWatchesAndTakesOver)
{
    ServiceSetup setup;
    setup.limits.tally.reclaimAfterMs = 0;
    setup.limits.tally.testRoutes = true;
    startService(setup);
    FakeTally tally;
    tally.addCompany(kCompany, u"asha-guid"_s, u"20240401"_s);
    tally.addLedger(kCompany, FakeTallyLedger {u"Ravi Stores"_s, u"Sundry Debtors"_s, 1200, {}, {}});
    tally.addSale(kCompany, u"2024-04-11"_s, u"1"_s, u"Ravi Stores"_s, 100);

    // Link the company and queue vouchers for it.
    startClient(ApiClient::Timeouts {5000ms, 60000ms});
    TallyRepository repository(*m_api);
    TallyClient client(u"127.0.0.1"_s, tally.port());
    const TallyCompanyInfo info = runTask(client.companies(), kWait).value(0);
    const TallyCompany company = runTask(repository.link(info, std::nullopt), kWait);
    QJsonArray jobs;
    for (int n = 1; n <= 12; ++n) {
        const QJsonObject voucher {
            {u"voucherType"_s, u"Sales"_s},
            {u"baseType"_s, u"Sales"_s},
            {u"date"_s, u"2024-04-20"_s},
            {u"number"_s, u"APP-%1"_s.arg(n)},
            {u"party"_s, u"Ravi Stores"_s},
            {u"entries"_s,
             QJsonArray {QJsonObject {{u"ledger"_s, u"Ravi Stores"_s}, {u"amount"_s, 10.0 + n}},
                         QJsonObject {{u"ledger"_s, u"Sales"_s}, {u"amount"_s, -10.0 - n}}}},
            {u"items"_s, QJsonArray {}}};
        jobs.append(QJsonObject {{u"action"_s, u"create"_s}, {u"voucher"_s, voucher}});
    }
    runTask(
        m_api->post(u"/tally/companies/"_s + company.id + u"/outbox/seed"_s, QJsonObject {{u"jobs"_s, jobs}}),
        kWait);

    const QStringList args {u"--api"_s,        m_service->baseUrl(),
                            u"--email"_s,      seed().ownerEmail,
                            u"--password"_s,   kDemoPassword,
                            u"--tally-port"_s, QString::number(tally.port()),
                            u"--lock-dir"_s,   m_dir.path(),
                            u"--ticks"_s,      u"1000"_s,
                            u"--every-ms"_s,   u"400"_s};
    Probe a;
    Probe b;
    a.process.start(kProbe, args);
    b.process.start(kProbe, args);
    ASSERT_TRUE(a.process.waitForStarted(5000));
    ASSERT_TRUE(b.process.waitForStarted(5000));

    // Both run for a while; then the worker is killed.
    ASSERT_TRUE(waitUntil(
        [&] {
            a.read();
            b.read();
            return a.ticks.size() >= 6 && b.ticks.size() >= 6;
        },
        kWait));
    const bool aWorks = a.ticks.contains(u"held"_s);
    Probe &worker = aWorks ? a : b;
    Probe &watcher = aWorks ? b : a;
    EXPECT_FALSE(watcher.ticks.contains(u"held"_s)) << "both connectors held the lock";
    EXPECT_TRUE(worker.ticks.contains(u"held"_s));
    EXPECT_FALSE(worker.ticks.contains(u"elsewhere"_s));
    worker.process.kill();
    worker.process.waitForFinished(5000);
    watcher.read();
    const qsizetype killedAt = watcher.ticks.size();

    // The watcher takes the work over (however late a loaded machine started either of them, each ticks on
    // until it is stopped) and finishes what the worker left; it is stopped once every voucher is in Tally
    // and it has ticked twice more.
    qsizetype tookOver = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            watcher.read();
            tookOver = watcher.ticks.indexOf(u"held"_s, killedAt);
            return tookOver >= 0 || watcher.process.state() == QProcess::NotRunning;
        },
        kWait));
    ASSERT_GE(tookOver, 0) << "the watcher never took over";
    EXPECT_LE(tookOver - killedAt, 2) << "taken over within a tick or two (30 seconds each)";
    const auto appVouchers = [&tally] {
        int app = 0;
        for (const FakeTallyVoucher &v : tally.liveVouchers(kCompany))
            app += v.number.startsWith(u"APP-"_s) ? 1 : 0;
        return app;
    };
    qsizetype doneAt = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            watcher.read();
            if (doneAt < 0 && appVouchers() >= 12)
                doneAt = watcher.ticks.size();
            return (doneAt >= 0 && watcher.ticks.size() >= doneAt + 2)
                || watcher.process.state() == QProcess::NotRunning;
        },
        kWait));
    EXPECT_EQ(watcher.process.state(), QProcess::Running) << "the watcher stopped by itself";
    watcher.process.kill();
    watcher.process.waitForFinished(5000);

    EXPECT_EQ(appVouchers(), 12) << "every voucher lands in Tally once";
    EXPECT_TRUE(runTask(repository.outbox(company.id), kWait).isEmpty());
}

} // namespace
} // namespace orvane::test

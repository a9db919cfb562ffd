/*
 * Builds the program's AppServices against a fake Tally and an in-process local service, and
 * checks for whom the connector works. One long test goes from start-up with nobody signed in to
 * an owner's sign-in and sync, then to a sale queued on the server and pushed into Tally, and last
 * to a salesman's sign-in. Each stage relies on the state left by the one before, so their order
 * matters. Progress is read from the connector's state, from the vouchers and requests FakeTally
 * recorded, and from whether the lock file can be taken.
 */
#include "core/api_client.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/tally_repository.h"
#include "features/tally/connector_lock.h"
#include "features/tally/tally_connector_cubit.h"
#include "main/startup/app_services.h"
#include "platform/file_lock.h"
#include "service/local_service.h"
#include "session/auth_bloc.h"
#include "support/fake_tally.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane::test {
namespace {

const int kProgramWait = test::waitBound();
const QString kCompany = u"Asha Traders"_s;

// The connector as start-up makes it, inside the program's long-lived holders, against FakeTally and the
// local service: it works while an owner is signed in and not for a salesman.
TEST(ConnectorInProgram, WorksForTheOwnerAndNotForASalesman)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The connector's one-per-machine lock lives in the temporary folder: a program running on this machine
    // must not take it from the test.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // QDir::tempPath() reads TMPDIR on Unix, so the variable is changed before the connector is
    // made. The lock check at the end of the test looks in the same folder.
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    // A guard, because a failed ASSERT returns from the test early. A null value means the
    // variable was not set at all and is unset again, while one that was set but empty is put back
    // as empty.
    auto restoreTmp = qScopeGuard([oldTmp] {
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    });
    devserver::SeedOptions seed;
    seed.demoPassword = u"demo-password-1"_s;
    seed.masterPassword = u"master-password-1"_s;
    devserver::ServiceLimits limits;
    limits.tally.testRoutes = true;
    devserver::LocalService service(dir.filePath(u"service.sqlite"_s), seed, limits);
    ASSERT_NE(service.start(), 0);
    FakeTally tally;
    tally.addCompany(kCompany, u"asha-guid"_s, u"20240401"_s);
    tally.addLedger(kCompany, FakeTallyLedger {u"Ravi Stores"_s, u"Sundry Debtors"_s, 1200, {}, {}});
    // The one voucher in this company, which is why the synced count is expected to be exactly 1.
    tally.addSale(kCompany, u"2024-04-11"_s, u"1"_s, u"Ravi Stores"_s, 100);

    // The settings go in before the store is moved into AppServices, because after the move this
    // pointer is null.
    auto prefs = std::make_unique<MemoryPrefsStore>();
    TallyConnectorSettings settings;
    settings.host = u"127.0.0.1"_s;
    settings.port = tally.port();
    prefs->values.insert(u"tally.connector"_s, QString::fromUtf8(settings.toJson()));
    AppServices services(std::move(prefs), std::make_unique<MemorySecureStore>(), QUrl(service.baseUrl()),
                         ApiClient::Timeouts {2000ms, 30000ms});
    services.start();
    ASSERT_TRUE(services.tally());
    TallyConnectorCubit &connector = *services.tally();
    // The session settles in the background after start(). The stores hold no sign-in, so once the
    // status is known nothing may be linked yet.
    ASSERT_TRUE(waitUntil([&] { return services.session()->state().status != AuthStatus::unknown; }, kProgramWait));
    EXPECT_TRUE(connector.state().linked.isEmpty());

    // An owner signs in: Tally is checked, and the first tick syncs the open company.
    AppUser owner =
        runTask(services.authRepository().login(service.seedReport().ownerEmail, seed.demoPassword), kProgramWait);
    // Fetching the user does not by itself tell the session; this event does, and the connector
    // follows the session.
    services.session()->add(AuthSignedIn {owner});
    ASSERT_TRUE(waitUntil(
        [&] {
            return connector.state().loaded && connector.state().connection == TallyConnection::connected;
        },
        kProgramWait));
    // The tick is run by hand, so the test does not depend on when a timer would fire.
    runTask(connector.tick(), kProgramWait);
    // The pointer comes from the connector's state, so it is last used to build the request below,
    // before sendQueued() can change that state.
    const TallyCompany *company = connector.state().linkedFor(u"asha-guid"_s);
    ASSERT_TRUE(company);
    EXPECT_TRUE(company->lastSyncAt);
    EXPECT_EQ(company->voucherCount, 1);
    EXPECT_TRUE(company->mirrorFirmId);

    // A job queued on the server reaches Tally within one push.
    runTask(services.client().post(
                u"/tally/companies/"_s + company->id + u"/outbox/seed"_s,
                QJsonObject {
                    {u"jobs"_s,
                     QJsonArray {QJsonObject {
                         {u"action"_s, u"create"_s},
                         {u"voucher"_s,
                          QJsonObject {
                              {u"voucherType"_s, u"Sales"_s},
                              {u"baseType"_s, u"Sales"_s},
                              {u"date"_s, u"2024-04-20"_s},
                              {u"number"_s, u"APP-1"_s},
                              {u"party"_s, u"Ravi Stores"_s},
                              {u"entries"_s,
                               QJsonArray {QJsonObject {{u"ledger"_s, u"Ravi Stores"_s}, {u"amount"_s, 50.0}},
                                           QJsonObject {{u"ledger"_s, u"Sales"_s}, {u"amount"_s, -50.0}}}},
                              {u"items"_s, QJsonArray {}}}}}}}}),
            kProgramWait);
    runTask(connector.sendQueued(), kProgramWait);
    int app = 0;
    // The company's first sale is numbered "1" and is not counted. A count of exactly 1 shows that
    // the job arrived and was not entered twice.
    for (const FakeTallyVoucher &v : tally.liveVouchers(kCompany))
        app += v.number == u"APP-1"_s ? 1 : 0;
    EXPECT_EQ(app, 1);

    // A salesman signs in: nothing runs and the lock is free.
    ASSERT_TRUE(runTask(services.session()->logout(), kProgramWait));
    AppUser salesman = runTask(
        services.authRepository().login(service.seedReport().salesmanEmail, seed.demoPassword), kProgramWait);
    services.session()->add(AuthSignedIn {salesman});
    ASSERT_TRUE(waitUntil([&] { return services.session()->state().currentUser() != nullptr; }, kProgramWait));
    EXPECT_TRUE(connector.state().linked.isEmpty());
    // Even a forced syncAll() must leave this count unchanged, which shows that no request at all
    // went to Tally for the salesman, not just that nothing was synced.
    const qsizetype requests = tally.requests().size();
    runTask(connector.tick(), kProgramWait);
    runTask(connector.syncAll(true), kProgramWait);
    EXPECT_EQ(tally.requests().size(), requests);
    // Taking the same file from here succeeds only if the connector let go of it when the owner
    // signed out.
    FileLock other(QDir(QDir::tempPath()).filePath(ConnectorLock::fileName()));
    EXPECT_EQ(other.tryLock(), FileLock::Outcome::Held);
    service.stop();
}

} // namespace
} // namespace orvane::test

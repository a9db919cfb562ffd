#include "core/api_client.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/location_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "data/repositories/utilities_repository.h"
#include "features/reminders/payment_reminders_screen.h"
#include "features/tracking/team_locations_screen.h"
#include "features/tracking/tracking_cubit.h"
#include "main/startup/app_services.h"
#include "platform/location/location_source.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shared/file_dialogs.h"
#include "support/e2e/e2e_fixture.h"
#include "support/fake_links.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// A location service that counts the fixes its position streams hand on.
class CountedFixes : public LocationService
{
public:
    explicit CountedFixes(LocationService &inner)
        : m_inner(&inner)
    { }

    QCoro::Task<bool> servicesEnabled() override { return m_inner->servicesEnabled(); }
    QCoro::Task<LocationPermission> checkPermission() override { return m_inner->checkPermission(); }
    QCoro::Task<LocationPermission> requestPermission() override { return m_inner->requestPermission(); }
    QCoro::Task<GeoFix> currentPosition() override { return m_inner->currentPosition(); }
    std::unique_ptr<GeoFixStream> positions(bool highAccuracy, int distanceFilterM) override
    {
        std::unique_ptr<GeoFixStream> stream = m_inner->positions(highAccuracy, distanceFilterM);
        QObject::connect(stream.get(), &GeoFixStream::fix, stream.get(), [this] { ++delivered; });
        return stream;
    }

    int delivered = 0;

private:
    LocationService *m_inner;
};

using namespace std::chrono_literals;

QVariantMap replayOf(const char *file)
{
    return {{u"nmea.source"_s,
             QUrl::fromLocalFile(QStringLiteral(ORVANE_TEST_DATA_DIR "/") + QLatin1String(file)).toString()}};
}

class NoDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// The local service and the program's long-lived holders, signed in as the demo owner; this device's position
// is a replayed NMEA file, read by a tracking holder whose clock runs 160 times faster than the replay.
class TrackingEndToEnd : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startService();
        ASSERT_FALSE(HasFatalFailure());
        // The program's own tracking finds no position source here; the test's holder reads the replay.
        startProgram([](AppServices &services) {
            services.useLocationService(std::make_unique<LocationSource>(u"no-such-source"_s));
        });
        m_ownerId = signInOwner().id;
        ASSERT_TRUE(test::waitUntil([&] { return m_services->firm()->state().has_value(); }, kServerWait));
    }

    void TearDown() override
    {
        if (m_tracking)
            m_tracking->close();
        E2eFixture::TearDown();
    }

    QJsonArray trailToday()
    {
        LocationRepository &repo = m_services->locationRepository();
        const QList<TrailPoint> points =
            test::runTask(repo.trail(m_ownerId, QDate::currentDate().toString(Qt::ISODate)), kServerWait);
        QJsonArray out;
        for (const TrailPoint &p : points)
            out.append(QJsonObject {{u"context"_s, p.context},
                                    {u"ref"_s, p.ref.value_or(QString())},
                                    {u"zone"_s, p.zone.value_or(QString())}});
        return out;
    }

    int count(const QJsonArray &points, const QString &context)
    {
        int n = 0;
        for (const QJsonValue &p : points)
            n += p.toObject().value(u"context"_s).toString() == context;
        return n;
    }

    QString m_ownerId;
    std::shared_ptr<TrackingCubit> m_tracking;
    test::FakeUrlOpener m_links;
    test::FakeClipboard m_clipboard;
};

TEST_F(TrackingEndToEnd, PingsAreThinnedASaleIsRecordedAndTheTeamScreenShowsTheZone)
{
    LocationSource source(u"nmea"_s, replayOf("shop_round.nmea"));
    CountedFixes replay(source);
    LocationRepository location(m_services->client(), replay);
    QElapsedTimer sinceFirstFix;
    const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
    m_tracking = std::make_shared<TrackingCubit>(location, m_services->firm(), [&] {
        if (!sinceFirstFix.isValid())
            sinceFirstFix.start();
        return base.addMSecs(sinceFirstFix.elapsed() * 160);
    });
    QList<QDateTime> accepted;
    QObject::connect(m_tracking.get(), &HolderBase::changed, [&] {
        // Each recorded ping once: the holder also changes for other reasons (its status, a failed send).
        const auto &at = m_tracking->state().lastRecordedAt;
        if (at && (accepted.isEmpty() || accepted.last() != *at))
            accepted << *at;
    });
    EXPECT_EQ(m_tracking->state().status, TrackingStatus::off);

    // The owner turns tracking on; the firm reloads and the replay starts.
    test::runTask(m_services->firmRepository().update(orderedJsonOf(
                      QJsonObject {{u"settings"_s, QJsonObject {{u"locationTrackingEnabled"_s, true}}}})),
                  kServerWait);
    ASSERT_TRUE(test::waitUntil([&] { return m_tracking->enabled(); }, kServerWait));
    // Five fixes a second apart, 67 m from each other: the clock sees 0, 160, 320, 480 and 640 s. Once the
    // fifth has come and the pings it made are answered, the trail holds what the replay made.
    ASSERT_TRUE(test::waitUntil([&] { return replay.delivered >= 5; }, kServerWait))
        << replay.delivered << " fixes came";
    ASSERT_TRUE(test::waitUntil([&] { return !requestsUnderWay(); }, kServerWait));
    ASSERT_TRUE(test::waitForQueuedWork());
    QJsonArray points = trailToday();
    const int pings = count(points, u"ping"_s) - 1; // the seeded point of the day
    // Three when every fix arrives on time; a loaded machine may deliver one late, so that the clock sees
    // two of them closer. Never more: the five fixes span 640 clock seconds and two pings stand at least
    // 300 s apart.
    EXPECT_GE(pings, 2);
    EXPECT_LE(pings, 3);
    EXPECT_EQ(m_tracking->state().status, TrackingStatus::active);
    // The holder tells of each ping the service stored. (Their times are taken once each post is answered,
    // so on this clock, 160 times as fast, they are not 300 s apart to the second; the holder's own tests
    // keep the five minutes exactly.)
    EXPECT_EQ(accepted.size(), pings);

    // A new sale invoice records where the owner is, with its id.
    InvoicesRepository invoices(m_services->client(), m_services->bus());
    const Invoice sale = test::runTask(
        invoices.save(std::nullopt,
                      QJsonObject {{u"type"_s, u"sale"_s},
                                   {u"partyName"_s, u"Walk-in"_s},
                                   {u"lines"_s,
                                    QJsonArray {QJsonObject {
                                        {u"name"_s, u"Goods"_s}, {u"quantity"_s, 1}, {u"price"_s, 250}}}}}),
        kServerWait);
    m_tracking->recordSaved(u"sale"_s, sale.id);
    ASSERT_TRUE(test::waitUntil([&] { return count(trailToday(), u"sale"_s) == 1; }, kServerWait));
    points = trailToday();
    for (const QJsonValue &p : points) {
        if (p.toObject().value(u"context"_s).toString() == u"sale"_s) {
            EXPECT_EQ(p.toObject().value(u"ref"_s).toString(), sale.number);
            EXPECT_EQ(p.toObject().value(u"zone"_s).toString(), u"Shop"_s);
        }
    }

    // The program's own holder, with no position source, says this device shares nothing.
    EXPECT_TRUE(test::waitUntil(
        [&] { return m_services->tracking()->state().status == TrackingStatus::denied; }, kServerWait));

    // The team screen lists the owner in the shop.
    TeamLocationsScreen screen({m_services->locationRepository(), MapView::Options {}, m_links});
    screen.resize(1000, 700);
    screen.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.findChild<QWidget *>(u"member:"_s + m_ownerId); }, kServerWait));
    QStringList texts;
    for (auto *label : screen.findChild<QWidget *>(u"member:"_s + m_ownerId)->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) {
        return t.startsWith(u"Last seen just now in Shop · "_s) && t.contains(u" 1 sales, 0 payments · "_s);
    })) << texts.join(u" | "_s).toStdString();
    // The zones come in their own request, which may answer after the members.
    EXPECT_TRUE(test::waitUntil([&] { return screen.zonesButton()->text() == u"Zones (1)"_s; }, kServerWait))
        << screen.zonesButton()->text().toStdString();
}

TEST_F(TrackingEndToEnd, AnOverdueCustomerLeavesThePaymentRemindersOnceTheirPaymentIsRecordedFromTheRow)
{
    PartiesRepository parties(m_services->client(), m_services->bus());
    InvoicesRepository invoices(m_services->client(), m_services->bus());
    PaymentsRepository payments(m_services->client(), m_services->bus());
    UtilitiesRepository utilities(m_services->client(), m_services->bus());
    const QJsonObject partyBody {{u"name"_s, u"Late Payer"_s}, {u"phone"_s, u"98765 43210"_s}};
    const QString partyId = test::runTask(parties.save(std::nullopt, partyBody), kServerWait).id;
    test::runTask(
        invoices.save(
            std::nullopt,
            QJsonObject {{u"type"_s, u"sale"_s},
                         {u"partyId"_s, partyId},
                         {u"partyName"_s, u"Late Payer"_s},
                         {u"invoiceDate"_s, QDate::currentDate().addDays(-30).toString(Qt::ISODate)},
                         {u"lines"_s,
                          QJsonArray {QJsonObject {
                              {u"name"_s, u"Goods"_s}, {u"quantity"_s, 1}, {u"price"_s, 1200}}}}}),
        kServerWait);

    NoDialogs dialogs;
    PaymentRemindersScreen screen(
        {{utilities, m_services->bus(), dialogs, m_services->session(), m_links, m_clipboard},
         m_services->firm(),
         {},
         [&](QWidget *, const QString &party) {
             // What the payment dialog saves for the row's customer.
             auto task = payments.save(
                 std::nullopt,
                 QJsonObject {{u"type"_s, u"in"_s}, {u"partyId"_s, party}, {u"amount"_s, 1200}});
             Q_UNUSED(task);
         }});
    screen.resize(1000, 700);
    screen.show();
    const QString rowName = u"reminder:"_s + partyId;
    ASSERT_TRUE(test::waitUntil([&] { return screen.findChild<QWidget *>(rowName); }, kServerWait));
    QWidget *row = screen.findChild<QWidget *>(rowName);
    row->findChild<QPushButton *>(u"recordPayment"_s)->click();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QList<PaymentReminder> &rows = screen.holder().state().items;
            return std::none_of(rows.begin(), rows.end(),
                                [&](const PaymentReminder &r) { return r.partyId == partyId; });
        },
        kServerWait));
}

TEST(LocationSourceReplay, PositionsArePassedOnAfterFiftyMetresAndAMissingSourceEndsEmpty)
{
    // The replay moves 67 m a second: a filter of 100 m passes every other fix.
    LocationSource replay(u"nmea"_s, replayOf("shop_round.nmea"));
    EXPECT_TRUE(test::runTask(replay.servicesEnabled()));
    EXPECT_EQ(test::runTask(replay.checkPermission()), LocationPermission::whileInUse);
    std::unique_ptr<GeoFixStream> stream = replay.positions(true, 100);
    QList<GeoFix> fixes;
    QObject::connect(stream.get(), &GeoFixStream::fix, [&](const GeoFix &f) { fixes << f; });
    stream->start();
    // Fixes come a second apart: the third passed arrives two seconds before a fourth could.
    ASSERT_TRUE(test::waitUntil([&] { return fixes.size() >= 3; })) << fixes.size();
    stream->cancel();
    ASSERT_EQ(fixes.size(), 3) << fixes.size();
    EXPECT_NEAR(fixes[0].latitude, 18.5205, 1e-6);
    EXPECT_NEAR(fixes[1].latitude, 18.5217, 1e-6);
    const GeoFix here = test::runTask(replay.currentPosition());
    EXPECT_NEAR(here.longitude, 73.8568, 1e-6);

    LocationSource missing(u"no-such-source"_s);
    EXPECT_FALSE(test::runTask(missing.servicesEnabled()));
    std::unique_ptr<GeoFixStream> none = missing.positions(true, 50);
    bool ended = false;
    QObject::connect(none.get(), &GeoFixStream::finished, [&] { ended = true; });
    none->start();
    EXPECT_TRUE(test::waitUntil([&] { return ended; }));
}

} // namespace
} // namespace orvane

// The Tally connector end to end: a company mirrored from FakeTally, opened from the settings' Tally list,
// a sale keyed in there in the document editor, and the connector's next tick putting it into Tally.
#include "core/id_stream.h"
#include "core/routing/router.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/tally_repository.h"
#include "features/invoices/invoice_form_body.h"
#include "features/invoices/invoice_form_screen.h"
#include "features/invoices/invoice_party_section.h"
#include "features/invoices/seeded_line_edit.h"
#include "features/invoices/suggestion_field.h"
#include "features/tally/connector_lock.h"
#include "features/tally/tally_company_row.h"
#include "features/tally/tally_connector_cubit.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "support/e2e/e2e_fixture.h"
#include "support/fake_tally.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Bounds the waits that depend on the connector, a page load or a save. The focus waits in the
// editor use the default of waitUntil or a short bound of their own.
const int kTallyWait = test::waitBound();
const QString kAsha = u"Asha Traders"_s;
const QString kAshaGuid = u"asha-guid"_s;

class TallyEndToEnd : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        // An ASSERT that fails inside a helper returns from that helper alone, so the flag is read
        // here before the lines below use the session.
        ASSERT_FALSE(HasFatalFailure());
        showHome();
        startClient(ApiClient::Timeouts {5000ms, 60000ms});
        // The repository works through the client that startClient sets up, so it has to come
        // after that call.
        m_repo = std::make_unique<TallyRepository>(*m_api);
        // The fake books are filled before any connector runs, so the first tick already finds the
        // company, its party and its item.
        tally.addCompany(kAsha, kAshaGuid, u"20240401"_s);
        tally.addLedger(kAsha, test::FakeTallyLedger {u"Ravi Stores"_s, u"Sundry Debtors"_s, 1200, {}, {}});
        tally.addStockItem(kAsha,
                           test::FakeTallyStockItem {u"Jaggery 1 kg"_s, u"Primary"_s, u"kg"_s, 50, 2500});
    }

    void TearDown() override
    {
        // Null when the test stopped before startConnector made one. It is closed ahead of the
        // base teardown, while the client and services it works with still stand.
        if (connector)
            connector->close();
        E2eFixture::TearDown();
    }

    // The connector of the Tally PC, with a clock the test sets, working for the demo owner.
    void startConnector()
    {
        TallyConnectorSettings settings;
        settings.host = u"127.0.0.1"_s;
        settings.port = tally.port();
        test::runTask(m_connectorPrefs.write(u"tally.connector"_s, QString::fromUtf8(settings.toJson())));
        const AppUser *owner = m_services->session()->state().currentUser();
        ASSERT_TRUE(owner);
        const std::optional<QString> key = TallyConnectorCubit::signInKey(owner);
        // The stream and the constructor below get the same key, so both name the same sign-in.
        signIns.push(key);
        // The clock lambda reads `now` at each call, so assigning `now` is enough to move the
        // connector's time. Until the first tickAt it returns a null QDateTime.
        connector = std::make_shared<TallyConnectorCubit>(*m_repo, m_connectorPrefs, signIns, key,
                                                          ConnectorLock::create(m_dir.path()),
                                                          [this] { return now; });
        connector->start();
        // Loaded settings alone are not enough: the first tick needs the fake to have answered
        // too, so both conditions must hold together.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                return connector->state().loaded
                    && connector->state().connection == TallyConnection::connected;
            },
            kTallyWait));
    }

    // A tick that finds the connector still at work (a check it started by itself) does nothing, so each
    // tick of the test waits for it to be idle first.
    void tickAt(const QString &time)
    {
        // The clock moves before the wait, so work still running may see the new time, and the
        // tick itself surely does.
        now = QDateTime::fromString(time, u"yyyy-MM-dd HH:mm:ss"_s);
        ASSERT_TRUE(test::waitUntil([&] { return !connector->busy() && !connector->state().syncing; }, kTallyWait));
        test::runTask(connector->tick(), kTallyWait);
    }

    // Counts matches instead of looking for one, so a voucher pushed twice shows up as 2 and fails
    // the test.
    int inTally(const QString &number) const
    {
        int count = 0;
        for (const test::FakeTallyVoucher &v : tally.liveVouchers(kAsha))
            count += v.number == number ? 1 : 0;
        return count;
    }

    test::FakeTally tally;
    test::MemoryPrefsStore m_connectorPrefs;
    IdStream signIns;
    QDateTime now;
    std::unique_ptr<TallyRepository> m_repo;
    std::shared_ptr<TallyConnectorCubit> connector;
};

TEST_F(TallyEndToEnd, ASaleKeyedInTheMirrorFirmReachesTallyAtTheNextTickOnce)
{
    startConnector();
    ASSERT_FALSE(HasFatalFailure());
    tickAt(u"2025-06-02 10:00:30"_s);
    const TallyCompany *linked = connector->state().linkedFor(kAshaGuid);
    // The first tick must have linked the company and made its firm. The firm's id is copied out,
    // as later ticks may change the state it comes from.
    ASSERT_TRUE(linked && linked->mirrorFirmId);
    const QString mirror = *linked->mirrorFirmId;

    // The program's Tally list offers the mirrored company; "Open" moves the session into it.
    test::runTask(m_services->tally()->refresh(), kTallyWait);
    m_app->go(u"/settings?tab=tally"_s);
    QPushButton *open = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Keeps the last row whose button is visible. `open` stays null while no row offers
            // one, and that keeps the wait going.
            for (TallyCompanyRow *row : m_app->findChildren<TallyCompanyRow *>())
                open = row->openButton()->isVisible() ? row->openButton() : open;
            return open != nullptr;
        },
        kTallyWait));
    open->click();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Both halves matter: the firm id shows that the session has moved, and the location
            // shows that the program has finished going home. Opening the editor earlier could be
            // undone by that navigation.
            const AppUser *user = m_services->session()->state().currentUser();
            return user && user->firmId == mirror && m_app->router().currentLocation() == u"/"_s;
        },
        kTallyWait));

    // A sale to a party from Tally, keyed in the editor.
    m_app->go(u"/sale-invoices/new"_s);
    InvoiceFormScreen *editor = nullptr;
    // The condition assigns `editor`, which stays null while another page is current. The streamed
    // details are evaluated only on failure, so they have to cope with a null page or editor.
    ASSERT_TRUE(test::waitUntil(
        [&] { return (editor = qobject_cast<InvoiceFormScreen *>(m_app->currentPage())) && editor->body(); },
        kTallyWait))
        << m_app->router().currentLocation().toStdString() << " "
        << (m_app->currentPage() ? m_app->currentPage()->metaObject()->className() : "none") << " "
        << currentNoticeText(m_app.get()).toStdString() << " "
        << (editor ? int(editor->holder().state().loadStatus) : -1) << " "
        << (editor ? editor->holder().state().error.value_or(QString()).toStdString() : std::string());
    QApplication::processEvents();
    editor->body()->party()->partyField()->editor()->setFocus();
    pick(u"ravi"_s);
    ASSERT_TRUE(test::waitUntil([&] { return editor->holder().state().partyId.has_value(); }));
    // Keys go to whatever has the focus, so the test waits for it to settle on the phone box
    // before it presses F4.
    ASSERT_TRUE(
        test::waitUntil([&] { return focus() == static_cast<QWidget *>(editor->body()->party()->phone()); }));
    QTest::keyClick(focus(), Qt::Key_F4);
    ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Item name"_s; }));
    pick(u"jaggery"_s);
    // Picking the item may move the focus to Qty by itself. If that has not happened within 500
    // ms, Return moves it on, and the full wait below decides.
    if (!test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Qty"_s; }, 500))
        QTest::keyClick(focus(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return focus() && focus()->accessibleName() == u"Qty"_s; }));
    // Selecting the text first makes the typed digits replace what the box already holds instead
    // of adding to it.
    static_cast<QLineEdit *>(focus())->selectAll();
    QTest::keyClicks(focus(), u"2"_s);
    // Return leaves Qty for the box that takes the 60. The line then comes to 2 × 60 = 120, the
    // amount checked in the voucher at the end.
    QTest::keyClick(focus(), Qt::Key_Return);
    static_cast<QLineEdit *>(focus())->selectAll();
    QTest::keyClicks(focus(), u"60"_s);
    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(
        test::waitUntil([&] { return m_app->router().currentLocation().endsWith(u"/preview"_s); }, kTallyWait));
    // A location such as /sale-invoices/abc/preview splits at the slashes into an empty part,
    // sale-invoices, abc and preview, so part 2 is the id.
    const QString id = m_app->router().currentLocation().section(u'/', 2, 2);
    QString number;
    // The location gives the id, but vouchers are matched by number, so the number is looked up in
    // the saved list.
    for (const InvoiceSummary &sale :
         test::runTask(m_services->invoicesRepository().list(u"sale"_s, std::nullopt, std::nullopt), kTallyWait))
        number = sale.id == id ? sale.number : number;
    ASSERT_FALSE(number.isEmpty());
    // Proves that saving alone pushes nothing, so the voucher found after the next tick came from
    // that tick.
    EXPECT_EQ(inTally(number), 0);

    // The next tick pushes it; later ticks do not push it again.
    tickAt(u"2025-06-02 10:01:00"_s);
    EXPECT_EQ(inTally(number), 1) << number.toStdString();
    tickAt(u"2025-06-02 10:02:00"_s);
    tickAt(u"2025-06-02 10:03:00"_s);
    EXPECT_EQ(inTally(number), 1);
    const QList<test::FakeTallyVoucher> book = tally.liveVouchers(kAsha);
    for (const test::FakeTallyVoucher &v : book) {
        if (v.number == number) {
            EXPECT_EQ(v.party, u"Ravi Stores"_s);
            EXPECT_DOUBLE_EQ(v.entries.first().amount, 120);
        }
    }
}

} // namespace
} // namespace orvane

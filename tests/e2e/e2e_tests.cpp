/*
 * Drives the program's pages and services against a locally started service, and checks what the
 * screens show against the session state, the stored token and the service's own answers. SetUp
 * starts the service alone; a test then calls startProgram, lets the session settle, signs in if
 * it needs a user, and calls showApp to get the root view. Work finishes through the event loop,
 * so steps are followed by bounded waits, with ASSERT guarding what later lines dereference. Two
 * tests stop and restart the program to show what outlives its holders, and two stop and restart
 * the service to go through loss and return of the connection.
 */
#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/keyboard/key_chip.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/routing/router.h"
#include "core/sync_cubit.h"
#include "core/token_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "features/auth/login_screen.h"
#include "features/auth/register_screen.h"
#include "features/keyboard_guide/keyboard_settings_screen.h"
#include "features/keyboard_guide/keyboard_tutorial.h"
#include "features/keyboard_guide/shortcut_editor.h"
#include "features/keyboard_guide/shortcut_overlay.h"
#include "features/platform/audit_screen.h"
#include "features/platform/platform_cubit.h"
#include "features/platform/platform_screen.h"
#include "features/sync/sync_banner.h"
#include "features/team/companies_screen.h"
#include "features/team/users_screen.h"
#include "main/startup/app_redirect.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shell/app_shell.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The program's long-lived holders (and, where a test shows it, the root view) against the local service.
class EndToEndTest : public test::E2eFixture
{
protected:
    // Only the service starts here. The program is left to the test, which can then restart it
    // halfway while the service and its accounts stay up.
    void SetUp() override { startService(); }

    // Looked up through m_services on each call, so after a restart it gives the new program's
    // session and not the one that was stopped.
    AuthBloc &session() const { return *m_services->session(); }
    // Null while nobody is signed in. Tests copy the id and firm out of it before they sign out or
    // switch, rather than hold on to the pointer.
    const AppUser *user() const { return session().state().currentUser(); }

    // Signed out counts as settled too, so a true result does not mean there is a user; a test
    // that needs one checks user() as well.
    bool sessionSettled()
    {
        return test::waitUntil([&] { return session().state().status != AuthStatus::unknown; }, kServerWait);
    }

    // The firm in the stored token, as the client reads it.
    QString tokenFirm() { return test::runTask(m_services->client().scope()); }

    // Compares the whole location, query included, as in "/platform-audit?firm=" followed by an
    // id. A location that already matches satisfies it, so it cannot show by itself that a
    // navigation just asked for has been handled. The default of five seconds suits moves inside
    // the client; pass kServerWait where the route depends on an answer.
    bool landsOn(const QString &location, int timeoutMs = 5000)
    {
        return test::waitUntil([&] { return m_app->router().currentLocation() == location; }, timeoutMs);
    }

    // Null when the current page is of another class, so callers assert before they use it. Fetch
    // the page again after a navigation, since the pointer belongs to the page shown at the time.
    template<typename W>
    W *pageAs()
    {
        return qobject_cast<W *>(m_app->currentPage());
    }

    // The shell is tested for null on each poll, because a page can be current before there is a
    // shell with a title to read.
    bool shellShows(const QString &firmName)
    {
        return test::waitUntil(
            [&] { return m_app->shell() && m_app->shell()->titleLabel()->text() == firmName; }, kServerWait);
    }
};

// One account goes through four stages. The ids copied after registration are the reference for
// the later sign-in and restore, so an account made anew under the same email would be noticed.
TEST_F(EndToEndTest, RegisterSignOutSignInAndRestoreAfterRestart)
{
    startProgram();
    showApp();
    // The session is not awaited first here: the view comes up while it may still be unknown, and
    // the longer limit covers that.
    ASSERT_TRUE(landsOn(QStringLiteral("/login"), kServerWait));

    // Register through the page.
    m_app->go(QStringLiteral("/register"));
    ASSERT_TRUE(landsOn(QStringLiteral("/register")));
    auto *form = pageAs<RegisterScreen>();
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->businessBox(), QStringLiteral("Kaveri Stores"));
    // The entry is chosen by its data, not its label. findData gives -1 when nothing matches, so
    // the check below fails both for a missing entry and for one left at the first position.
    form->stateBox()->setCurrentIndex(form->stateBox()->findData(QStringLiteral("29")));
    ASSERT_GT(form->stateBox()->currentIndex(), 0);
    QTest::keyClicks(form->nameBox(), QStringLiteral("Ravi Kumar"));
    QTest::keyClicks(form->emailBox(), QStringLiteral("ravi@kaveri.in"));
    QTest::keyClicks(form->passwordBox(), QStringLiteral("kaveri-pass-1"));
    form->mainButton()->click();

    ASSERT_TRUE(test::waitUntil([&] { return user() != nullptr; }, kServerWait));
    EXPECT_EQ(user()->firmName, QStringLiteral("Kaveri Stores"));
    EXPECT_EQ(user()->role, QStringLiteral("owner"));
    const QString userId = user()->id;
    const QString firmId = user()->firmId;
    // The user's firm comes from the session state and the token's from the client, so the two
    // could disagree; requests and screens must be about the same firm.
    EXPECT_EQ(tokenFirm(), firmId);
    ASSERT_TRUE(landsOn(QStringLiteral("/")));
    EXPECT_TRUE(shellShows(QStringLiteral("Kaveri Stores")));

    // Sign out: the token leaves the device and the sign-in page comes back.
    ASSERT_TRUE(test::runTask(session().logout()));
    ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    // Read from the token store itself, because a signed-out state alone would not show that the
    // token is gone, and a token left behind could bring the session back at the next start.
    EXPECT_FALSE(test::runTask(m_services->client().tokens().read()).has_value());

    // Sign in again through the page, with a wrong password first.
    auto *login = pageAs<LoginScreen>();
    ASSERT_NE(login, nullptr);
    QTest::keyClicks(login->emailBox(), QStringLiteral("ravi@kaveri.in"));
    QTest::keyClicks(login->passwordBox(), QStringLiteral("not-the-password"));
    QTest::keyClick(login->passwordBox(), Qt::Key_Return);
    // The wait is on the banner and not on the status: the status is already signedOut before the
    // attempt, so it would match before the refusal had arrived.
    ASSERT_TRUE(test::waitUntil([&] { return !login->errorBanner()->text().isEmpty(); }, kServerWait));
    EXPECT_EQ(session().state().status, AuthStatus::signedOut);

    // keyClicks adds to the text in the box. Without the clear, the second attempt could send
    // "not-the-passwordkaveri-pass-1". The email typed before is kept.
    login->passwordBox()->clear();
    QTest::keyClicks(login->passwordBox(), QStringLiteral("kaveri-pass-1"));
    QTest::keyClick(login->passwordBox(), Qt::Key_Return);
    // The banner is read only if the assertion fails, when the sign-in page is still there. After
    // a success the page may have been replaced, so `login` is not used again.
    ASSERT_TRUE(test::waitUntil([&] { return user() != nullptr; }, kServerWait))
        << qPrintable(login->errorBanner()->text());
    EXPECT_EQ(user()->id, userId);
    EXPECT_EQ(user()->firmId, firmId);
    ASSERT_TRUE(landsOn(QStringLiteral("/")));

    // A restart: new holders over the same device stores restore the session from the stored token.
    stopProgram();
    startProgram();
    ASSERT_TRUE(sessionSettled());
    // No sign-in follows the restart, so a user here can only come from what the first run stored.
    // Without this check a session that settled as signed out would get through.
    ASSERT_NE(user(), nullptr);
    EXPECT_EQ(user()->id, userId);
    EXPECT_EQ(user()->firmName, QStringLiteral("Kaveri Stores"));
    EXPECT_TRUE(m_services->client().online());
    showApp();
    EXPECT_TRUE(landsOn(QStringLiteral("/")));
    EXPECT_TRUE(shellShows(QStringLiteral("Kaveri Stores")));
}

TEST_F(EndToEndTest, SwitchCompanyThenTheMasterConsoleListsTheNewBusiness)
{
    startProgram();
    ASSERT_TRUE(sessionSettled());
    // Signing in before the view exists makes "/" the first page to land on, with no sign-in page
    // in between.
    const AppUser owner = signIn(seed().ownerEmail, kDemoPassword);
    showApp();
    ASSERT_TRUE(landsOn(QStringLiteral("/")));
    const QString firstFirm = tokenFirm();
    EXPECT_EQ(firstFirm, owner.firmId);

    // The owner's users page lists the company's logins, the salesman among them.
    m_app->go(QStringLiteral("/users"));
    ASSERT_TRUE(landsOn(QStringLiteral("/users")));
    auto *users = pageAs<UsersScreen>();
    ASSERT_NE(users, nullptr);
    // The items count only once the load has succeeded; read earlier, an empty list would look
    // like a missing salesman.
    ASSERT_TRUE(
        test::waitUntil([&] { return users->holder().state().status == LoadStatus::success; }, kServerWait));
    const QList<Member> members = users->holder().state().items;
    EXPECT_TRUE(std::any_of(members.begin(), members.end(), [&](const Member &m) {
        return m.email == seed().salesmanEmail && m.role == QStringLiteral("salesman");
    }));

    const Company branch = test::runTask(
        m_services->authRepository().createCompany(QStringLiteral("Nashik Branch"), QStringLiteral("27")),
        kServerWait);
    // The later checks tell a switch by the change of firm id, so with equal ids they would pass
    // with no switch made.
    ASSERT_NE(branch.id, firstFirm);

    // The companies page lists both and opens the new one.
    m_app->go(QStringLiteral("/companies"));
    ASSERT_TRUE(landsOn(QStringLiteral("/companies")));
    auto *companies = pageAs<CompaniesScreen>();
    ASSERT_NE(companies, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return companies->holder().state().status == LoadStatus::success; },
                                kServerWait));
    // A copy of the list, so `found` stays valid while opening the company changes the page and
    // its state.
    const QList<Company> listed = companies->holder().state().items;
    const auto found =
        std::find_if(listed.begin(), listed.end(), [&](const Company &c) { return c.id == branch.id; });
    ASSERT_NE(found, listed.end());
    EXPECT_TRUE(
        std::any_of(listed.begin(), listed.end(), [&](const Company &c) { return c.id == firstFirm; }));
    companies->open(*found);

    // The user is tested for null on each poll, as the session may pass through a state without
    // one. The same user id with another firm id, checked next, tells a switch from a sign-in as
    // someone else.
    ASSERT_TRUE(test::waitUntil([&] { return user() && user()->firmId == branch.id; }, kServerWait));
    EXPECT_EQ(user()->id, owner.id);
    EXPECT_EQ(tokenFirm(), branch.id);
    EXPECT_TRUE(landsOn(QStringLiteral("/")));
    EXPECT_TRUE(shellShows(QStringLiteral("Nashik Branch")));

    // The master administrator sees the new business on the console.
    ASSERT_TRUE(test::runTask(session().logout()));
    ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    // The master sign-in passes true as its third argument and lands on "/platform" instead of
    // "/".
    signIn(seed().masterEmail, kMasterPassword, true);
    ASSERT_TRUE(landsOn(QStringLiteral("/platform")));
    auto *console = pageAs<PlatformScreen>();
    ASSERT_NE(console, nullptr);
    // Waits for the end of loading, not for success. A failed load then ends the wait as well, and
    // the check below reports how many businesses were listed.
    ASSERT_TRUE(test::waitUntil([&] { return console->holder().state().status != LoadStatus::loading; },
                                kServerWait));
    const QList<Tenant> tenants = console->holder().state().tenants;
    EXPECT_TRUE(std::any_of(
        tenants.begin(), tenants.end(),
        [&](const Tenant &t) { return t.id == branch.id && t.name == QStringLiteral("Nashik Branch"); }))
        << tenants.size() << " businesses listed";

    // The history of one business opens on its own page.
    m_app->go(QStringLiteral("/platform-audit?firm=") + branch.id);
    ASSERT_TRUE(landsOn(QStringLiteral("/platform-audit?firm=") + branch.id));
    EXPECT_NE(pageAs<AuditScreen>(), nullptr);
}

// The two barriers are tested apart: the requests go straight through the client, past the route
// guard, and the navigation is checked afterwards without relying on a server refusal.
TEST_F(EndToEndTest, SalesmanIsRefusedPurchasesByTheServerAndTheRouteGuard)
{
    startProgram();
    ASSERT_TRUE(sessionSettled());
    signIn(seed().salesmanEmail, kDemoPassword);
    ASSERT_EQ(user()->role, QStringLiteral("salesman"));

    // The server refuses a purchase-side read; the refusal is not taken for a lost connection.
    try {
        // runTask passes on the exception the task ended with, so the line after it is reached
        // only if the server answered the request.
        test::runTask(m_services->client().get(QStringLiteral("/invoices"),
                                               {{QStringLiteral("type"), QStringLiteral("purchase")}}),
                      kServerWait);
        ADD_FAILURE() << "the purchase list was served to a salesman";
    } catch (const ApiException &e) {
        // The status is optional. Comparing it with a filled optional makes an error without any
        // status fail here, instead of being read as a number.
        EXPECT_EQ(e.status(), std::optional<int>(403));
        EXPECT_FALSE(e.offline());
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_TRUE(m_services->client().online());
    // A sale-side read is served.
    EXPECT_NO_THROW(
        test::runTask(m_services->client().get(QStringLiteral("/invoices"),
                                               {{QStringLiteral("type"), QStringLiteral("sale")}}),
                      kServerWait));

    // The client's route guard keeps him off the purchase pages.
    EXPECT_EQ(appRedirect(session().state(), QStringLiteral("/purchase-bills")), QStringLiteral("/"));
    // The redirect function has been asked directly; from here on the same rule is checked through
    // the router of the running view.
    showApp();
    ASSERT_TRUE(landsOn(QStringLiteral("/")));
    m_app->go(QStringLiteral("/purchase-bills/new"));
    m_app->go(QStringLiteral("/purchase-bills"));
    // The location is "/" before the two navigations as well, so landsOn alone would be satisfied
    // before they were handled. Running the event loop first gives a wrongly admitted purchase
    // page the chance to show up.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(landsOn(QStringLiteral("/")));
    // An allowed page still opens, which shows that the router was refusing the purchase pages and
    // had not simply stopped moving.
    m_app->go(QStringLiteral("/companies"));
    EXPECT_TRUE(landsOn(QStringLiteral("/companies")));
}

TEST_F(EndToEndTest, StoppedServiceAnswersReadsFromTheCacheAndComesBackOnline)
{
    startProgram();
    ASSERT_TRUE(sessionSettled());
    signIn(seed().ownerEmail, kDemoPassword);
    ApiClient &client = m_services->client();
    // This read also puts the firm in the cache, which the same call depends on once the service
    // is down.
    const Firm firm = test::runTask(m_services->firmRepository().get(), kServerWait);
    ASSERT_FALSE(firm.name.isEmpty());
    ASSERT_TRUE(client.online());
    // The cache write follows the answer through the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // Kept because the program goes on calling the address it was started with; the service has to
    // come back on this same port to be found.
    const quint16 port = m_service->port();
    m_service->stop();

    const Firm cached = test::runTask(m_services->firmRepository().get(), kServerWait);
    EXPECT_EQ(cached.name, firm.name);
    EXPECT_EQ(cached.id, firm.id);
    // A cached answer must not hide the lost connection: the call succeeds, yet the client reports
    // that it is offline.
    EXPECT_FALSE(client.online());
    // A read never made before has no copy: it fails as offline with a message, and the session stays.
    try {
        test::runTask(client.get(QStringLiteral("/parties")), kServerWait);
        ADD_FAILURE() << "a read without a cached copy was answered while the service was down";
    } catch (const ApiException &e) {
        EXPECT_TRUE(e.offline());
        EXPECT_FALSE(e.message().isEmpty());
    }
    ASSERT_NE(user(), nullptr);

    ASSERT_EQ(m_service->start(), port);
    const Firm fresh = test::runTask(m_services->firmRepository().get(), kServerWait);
    EXPECT_EQ(fresh.id, firm.id);
    // The firm could have come from the cache again, so it is this flag that shows the read
    // reached the service.
    EXPECT_TRUE(client.online());
    // This read failed above for want of a copy, so its success now has to come from the service.
    EXPECT_NO_THROW(test::runTask(client.get(QStringLiteral("/parties")), kServerWait));
}

// Follows one bill from the device to the service: the repository keeps it and throws, the cubit
// is told, the banner announces it, and a sync started from the banner sends it.
TEST_F(EndToEndTest, AKeptBillShowsOnTheBannerAndSyncNowSendsIt)
{
    startProgram();
    ASSERT_TRUE(sessionSettled());
    signIn(seed().ownerEmail, kDemoPassword);
    showApp();
    ASSERT_TRUE(landsOn(QStringLiteral("/")));
    ASSERT_TRUE(test::waitUntil([&] { return m_app->shell() && m_app->shell()->syncBanner(); }));
    auto *banner = qobject_cast<SyncBanner *>(m_app->shell()->syncBanner());
    ASSERT_NE(banner, nullptr);
    std::shared_ptr<SyncCubit> sync = m_services->sync();
    // Today's sync done first, so that only the kept bill puts the banner up.
    test::runTask(sync->sync(), kServerWait);
    // Both flags matter: a daily sync still due would keep the banner up for a reason other than
    // the bill.
    ASSERT_TRUE(test::waitUntil([&] { return !sync->state().syncing && !sync->state().dailyDue; }));
    // isHidden is true only for a widget hidden itself. Testing for not visible would also pass if
    // merely a parent were not shown.
    ASSERT_TRUE(test::waitUntil([&] { return banner->isHidden(); })) << qPrintable(banner->message());

    // The service stops; the till keeps a bill on the device, as the point of sale does.
    const quint16 port = m_service->port();
    m_service->stop();
    // One piece at 250 gives a total of 250, the figure looked for in the service's list at the
    // end.
    const QJsonObject bill {{QStringLiteral("type"), QStringLiteral("sale")},
                           {QStringLiteral("lines"),
                            QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Goods")},
                                                     {QStringLiteral("quantity"), 1},
                                                     {QStringLiteral("price"), 250}}}}};
    try {
        // QueuedOffline is the expected outcome: it says the bill was kept and not sent. An
        // exception of another type is not caught here and fails the test.
        test::runTask(m_services->invoicesRepository().saveQueued(bill, QStringLiteral("Bill of 250")),
                      kServerWait);
        ADD_FAILURE() << "the bill was sent while the service was down";
    } catch (const QueuedOffline &) { }
    // The bill was saved through the repository directly, so the cubit is told of it here; the
    // banner shows the cubit's state.
    sync->noteQueued();
    ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible(); }));
    // The kept bill and the lost connection can reach the banner one after the other.
    ASSERT_TRUE(test::waitUntil([&] {
        return banner->message().contains(QStringLiteral("1 bill waiting to be sent"))
            && banner->message().startsWith(QStringLiteral("No connection"));
    })) << qPrintable(banner->message());
    EXPECT_EQ(banner->iconName(), QStringLiteral("cloud_off"));

    // "Details" leads to the sync page.
    banner->detailsButton()->click();
    // The banner is the shell's and not the page's, so the same pointer is used on after this
    // change of page.
    ASSERT_TRUE(landsOn(QStringLiteral("/sync")));

    // The service comes back; "Sync now", from the keyboard, sends the bill and the banner goes.
    ASSERT_EQ(m_service->start(), port);
    // Space presses the focused button in Qt, so the sync is started without the mouse.
    banner->syncButton()->setFocus();
    QTest::keyClick(banner->syncButton(), Qt::Key_Space);
    // An empty list of pending bills could be seen while the sync is still running; waiting for
    // both gives a finished state to check.
    ASSERT_TRUE(test::waitUntil([&] { return sync->state().pending.isEmpty() && !sync->state().syncing; },
                                kServerWait))
        << qPrintable(sync->state().error.value_or(QString()));
    EXPECT_TRUE(test::waitUntil([&] { return banner->isHidden(); })) << qPrintable(banner->message());
    EXPECT_TRUE(sync->state().online);
    // The empty pending list shows only that the device let go of the bill. Asking the service
    // shows that it arrived.
    const QJsonValue listed =
        test::runTask(m_services->client().get(QStringLiteral("/invoices")), kServerWait);
    bool found = false;
    // Comparing doubles with == is sound here, since a small whole number such as 250 is held
    // exactly.
    for (const QJsonValue &row : listed.toArray())
        found = found || row.toObject().value(QStringLiteral("total")).toDouble() == 250;
    EXPECT_TRUE(found) << "the kept bill reached the service";
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// The visible top-level dialog of type D, if any.
template<typename D>
D *openDialog()
{
    // Two places are searched: the top-level widgets themselves, then the children of each. Null
    // means not open yet, which lets callers poll this function inside waitUntil.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<D *>(w); d && d->isVisible())
            return d;
        for (D *d : w->findChildren<D *>()) {
            // A dialog that was closed can remain as a hidden object until it is deleted, so
            // existing is not enough.
            if (d->isVisible())
                return d;
        }
    }
    return nullptr;
}

// The key caps the overlay shows beside the line labelled `label`.
QStringList overlayKeysOf(ShortcutOverlay *overlay, const QString &label)
{
    // Matches the label's text exactly, then takes the first key chip under the same parent. A
    // matching label with no chip beside it is passed over, and the result is empty when none has
    // one.
    for (QLabel *text : overlay->findChildren<QLabel *>()) {
        if (text->text() != label)
            continue;
        if (auto *chip = text->parentWidget()->findChild<KeyChip *>())
            return chip->parts();
    }
    return {};
}

// `changed` is compared with the settings row both before and after the restart, so the second
// check needs the shortcut to have been stored and not just held in memory.
TEST_F(EndToEndTest, AChangedShortcutShowsInTheOverlayAndSurvivesARestart)
{
    startProgram();
    ASSERT_TRUE(sessionSettled());
    signIn(seed().ownerEmail, kDemoPassword);
    showApp();
    ASSERT_TRUE(landsOn(QStringLiteral("/"), kServerWait));

    // Keyboard & Shortcuts: give Print Ctrl + Shift + P with the editor.
    m_app->go(QStringLiteral("/keyboard"));
    KeyboardSettingsScreen *settings = nullptr;
    // The condition assigns as it tests: each poll looks the page up again, and `settings` holds
    // the page found when the wait succeeds. The dialogs below are caught the same way.
    ASSERT_TRUE(test::waitUntil([&] { return (settings = pageAs<KeyboardSettingsScreen>()) != nullptr; }));
    settings->row(AppCommand::print)->editButton()->click();
    ShortcutEditor *editor = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (editor = openDialog<ShortcutEditor>()) != nullptr; }));
    // The key goes straight to the capture box with both modifiers set, so the editor sees one
    // combination and not three separate keys.
    QTest::keyClick(editor->captureBox(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    editor->saveButton()->click();
    const QStringList changed {QStringLiteral("Ctrl + Shift + P")};
    ASSERT_TRUE(test::waitUntil([&] { return settings->row(AppCommand::print)->shownKeys() == changed; }));
    EXPECT_FALSE(settings->row(AppCommand::print)->undoButton()->isHidden());

    // Ctrl + / on the home page lists the new key among the commands of other screens.
    m_app->go(QStringLiteral("/"));
    ASSERT_TRUE(landsOn(QStringLiteral("/")));
    // There may be no focus widget, for instance while the window is inactive; the key then goes
    // to the root view, as keyClick needs a widget to send to.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_app.get();
    QTest::keyClick(target, Qt::Key_Slash, Qt::ControlModifier);
    ShortcutOverlay *overlay = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (overlay = openDialog<ShortcutOverlay>()) != nullptr; }));
    EXPECT_TRUE(overlay->content().elsewhere.contains(AppCommand::print));
    // The settings row shows the shortcut as one string, "Ctrl + Shift + P", while the overlay
    // splits it into three caps.
    EXPECT_EQ(overlayKeysOf(overlay, AppCommand(AppCommand::print).label()),
              (QStringList {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("P")}));
    overlay->reject();
    ASSERT_TRUE(test::waitUntil([] { return !shortcutOverlayOpen(); }));

    // Leaving the standard mode for the first time offers the tutorial.
    m_app->go(QStringLiteral("/keyboard"));
    // Fetched again because the earlier `settings` belonged to the page left for "/".
    ASSERT_TRUE(test::waitUntil([&] { return (settings = pageAs<KeyboardSettingsScreen>()) != nullptr; }));
    // The offer is made only the first time, so the wait for the tutorial below depends on this
    // flag still being false.
    EXPECT_FALSE(m_services->keyboard()->state().tutorialSeen);
    ASSERT_TRUE(test::waitUntil([&] { return settings->isVisible(); }));
    settings->modeButton(KeyboardMode::keyboardFirst)->click();
    KeyboardTutorial *tutorial = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (tutorial = openDialog<KeyboardTutorial>()) != nullptr; }));
    // Dismissing the tutorial must not take back the mode just chosen; the last check of the test
    // confirms that after the restart.
    tutorial->reject();

    // After a restart the key is still the user's.
    stopProgram();
    startProgram();
    ASSERT_TRUE(sessionSettled());
    // The session has to be restored from the device, as there is no second sign-in.
    ASSERT_NE(user(), nullptr);
    showApp();
    m_app->go(QStringLiteral("/keyboard"));
    ASSERT_TRUE(test::waitUntil([&] { return (settings = pageAs<KeyboardSettingsScreen>()) != nullptr; },
                                kServerWait));
    // Polled because the stored keys may reach the row after the page itself is there.
    EXPECT_TRUE(test::waitUntil([&] { return settings->row(AppCommand::print)->shownKeys() == changed; }));
    EXPECT_TRUE(settings->modeButton(KeyboardMode::keyboardFirst)->isChecked());
}

} // namespace
} // namespace orvane

#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/routing/router.h"
#include "core/token_store.h"
#include "features/auth/login_screen.h"
#include "features/auth/session_rig.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/keyboard_guide/keyboard_playbook_screen.h"
#include "features/keyboard_guide/keyboard_settings_screen.h"
#include "features/keyboard_guide/shortcut_overlay.h"
#include "features/lock/lock_screen.h"
#include "features/lock/pin_dialog.h"
#include "features/parties/parties_screen.h"
#include "features/pos/pos_backend.h"
#include "features/pos/pos_screen.h"
#include "features/search/quick_search_dialog.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "main/startup/placeholder_page.h"
#include "main/startup/startup.h"
#include "session/auth_bloc.h"
#include "session/lock_cubit.h"
#include "session/passcode_store.h"
#include "shared/notices.h"
#include "shell/app_shell.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"
#include "support/page_in_window.h"
#include "support/run_task.h"
#include "support/signed_in_rig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

QJsonObject firmJson()
{
    return QJsonObject {{QStringLiteral("id"), QStringLiteral("f1")},
                        {QStringLiteral("name"), QStringLiteral("Shree Traders")},
                        {QStringLiteral("booksStartDate"), QStringLiteral("2026-04-01")}};
}

// The whole program on the offscreen platform against the loopback service.
class WalkTest : public testing::Test
{
protected:
    WalkTest()
    {
        auto prefs = std::make_unique<test::MemoryPrefsStore>();
        auto secrets = std::make_unique<test::MemorySecureStore>();
        m_prefs = prefs.get();
        m_secrets = secrets.get();
        service.on("GET", QStringLiteral("/firm"), FakeAnswer::json(firmJson()));
        service.on("GET", QStringLiteral("/auth/me"),
                   FakeAnswer::error(401, QStringLiteral("Session expired")));
        services = std::make_unique<AppServices>(std::move(prefs), std::move(secrets), service.base(),
                                                 test::ClientStores::patientTimeouts());
    }
    ~WalkTest() override
    {
        app.reset();
        services.reset();
    }
    void startApp(const QString &start = QStringLiteral("/"))
    {
        services->start(start);
        app = std::make_unique<OrvaneApp>(*services, nullptr, start);
        app->resize(1280, 720);
        app->show();
    }
    // A sign-in kept from an earlier run, which the server answers with `user`.
    void rememberSignIn(const QJsonObject &user = test::userJson(QStringLiteral("u1"), QStringLiteral("f1")))
    {
        test::signIn(*m_secrets, QStringLiteral("f1"));
        service.on("GET", QStringLiteral("/auth/me"), FakeAnswer::json(user));
    }
    // Starts signed in on the home page, with the window active.
    void startAtHome()
    {
        rememberSignIn();
        startApp();
        ASSERT_TRUE(landsOn(QStringLiteral("/")));
        ASSERT_TRUE(
            test::waitUntil([&] { return app->shell() != nullptr && app->currentPage() != nullptr; }));
        QApplication::setActiveWindow(app.get());
    }
    bool landsOn(const QString &location)
    {
        return test::waitUntil([&] { return app->router().currentLocation() == location; });
    }
    template<typename W>
    W *pageAs()
    {
        return qobject_cast<W *>(app->currentPage());
    }
    // Starts with the master administrator's sign-in stored: on the console, the focus in its page.
    void startOnMasterConsole()
    {
        QJsonObject master =
            test::userJson(QStringLiteral("m1"), QStringLiteral("f1"), QStringLiteral("owner"));
        master.insert(QStringLiteral("master"), true);
        rememberSignIn(master);
        service.on("GET", QStringLiteral("/platform/tenants"), FakeAnswer::json(QJsonArray {}));
        startApp();
        ASSERT_TRUE(landsOn(QStringLiteral("/platform")));
        ASSERT_TRUE(
            test::waitUntil([&] { return app->shell() != nullptr && app->currentPage() != nullptr; }));
        QApplication::setActiveWindow(app.get());
        ASSERT_TRUE(test::waitUntil([&] {
            QWidget *focus = QApplication::focusWidget();
            return focus && app->currentPage()->isAncestorOf(focus);
        }));
    }
    // Opens Settings and presses its "Set PIN" button from the keyboard; the PIN dialog it opens.
    PinDialog *openSetPin()
    {
        app->go(QStringLiteral("/settings?tab=general"));
        QPushButton *setPin = nullptr;
        const bool shown = test::waitUntil([&] {
            for (auto *b : app->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Set PIN") && b->isVisible())
                    setPin = b;
            return setPin != nullptr;
        });
        if (!shown)
            return nullptr;
        setPin->setFocus();
        QTest::keyClick(setPin, Qt::Key_Space);
        PinDialog *dialog = nullptr;
        test::waitUntil([&] { return (dialog = app->findChild<PinDialog *>()) != nullptr; });
        return dialog;
    }
    // Types the same PIN twice into the dialog and confirms it with Return.
    static void enterPin(PinDialog *dialog, const QString &pin)
    {
        QTest::keyClicks(dialog->newBox(), pin);
        QTest::keyClick(dialog->newBox(), Qt::Key_Tab);
        QTest::keyClicks(dialog->confirmBox(), pin);
        QTest::keyClick(dialog->confirmBox(), Qt::Key_Return);
    }
    QAbstractButton *button(QWidget *root, const QString &name)
    {
        for (auto *b : root->findChildren<QAbstractButton *>()) {
            if (b->isVisible() && (b->accessibleName() == name || b->toolTip() == name))
                return b;
        }
        return nullptr;
    }

    test::FakeService service;
    test::MemoryPrefsStore *m_prefs;
    test::MemorySecureStore *m_secrets;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<OrvaneApp> app;
};

TEST_F(WalkTest, SignInMoveThroughTheShellAndSignOut)
{
    service.on("POST", QStringLiteral("/auth/login"),
               FakeAnswer::json(QJsonObject {
                   {QStringLiteral("accessToken"), test::tokenFor(QStringLiteral("f1"))},
                   {QStringLiteral("user"), test::userJson(QStringLiteral("u1"), QStringLiteral("f1"))}}));
    startApp();
    ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    auto *login = pageAs<LoginScreen>();
    ASSERT_NE(login, nullptr);

    // Wrong form first: nothing reaches the server.
    QTest::keyClicks(login->emailBox(), QStringLiteral("not-an-address"));
    QTest::keyClick(login->passwordBox(), Qt::Key_Return);
    EXPECT_TRUE(service.requestsTo("POST", QStringLiteral("/auth/login")).isEmpty());

    login->emailBox()->clear();
    QTest::keyClicks(login->emailBox(), QStringLiteral("asha@example.in"));
    QTest::keyClicks(login->passwordBox(), QStringLiteral("secret-pw"));
    QTest::keyClick(login->passwordBox(), Qt::Key_Return);
    test::waitUntil([&] { return !service.requestsTo("POST", QStringLiteral("/auth/login")).isEmpty(); });
    ASSERT_EQ(service.requestsTo("POST", QStringLiteral("/auth/login")).size(), 1)
        << qPrintable(login->errorBanner()->text());
    ASSERT_TRUE(landsOn(QStringLiteral("/")))
        << qPrintable(app->router().currentLocation()) << int(services->session()->state().status);
    ASSERT_TRUE(test::waitUntil([&] { return app->shell() != nullptr; }));
    AppShell *shell = app->shell();
    EXPECT_EQ(shell->titleLabel()->text(), QStringLiteral("Shree Traders"));
    EXPECT_NE(pageAs<DashboardScreen>(), nullptr); // the home page

    // The sidebar moves within the same shell.
    QAbstractButton *parties = button(shell, QStringLiteral("Parties"));
    ASSERT_NE(parties, nullptr);
    parties->click();
    ASSERT_TRUE(landsOn(QStringLiteral("/parties")));
    EXPECT_EQ(app->shell(), shell);
    ASSERT_TRUE(test::waitUntil([&] { return pageAs<PartiesScreen>() != nullptr; }));

    // Quick add opens the full-screen editor over the shell.
    shell->addSaleButton()->click();
    ASSERT_TRUE(landsOn(QStringLiteral("/sale-invoices/new")));
    EXPECT_EQ(app->router().stack().size(), 2);
    app->router().pop();
    ASSERT_TRUE(landsOn(QStringLiteral("/parties")));

    // A company switch throws the shell away and builds a fresh one; a rename keeps it.
    services->session()->add(AuthFirmRenamed {QStringLiteral("Shree Traders & Sons")});
    EXPECT_EQ(app->shell(), shell);
    EXPECT_EQ(shell->titleLabel()->text(), QStringLiteral("Shree Traders & Sons"));
    services->session()->add(AuthSignedIn {AppUser::fromJson(test::userJson(
        QStringLiteral("u1"), QStringLiteral("f2"), QStringLiteral("owner"), QStringLiteral("Second Co")))});
    ASSERT_TRUE(test::waitUntil([&] { return app->shell() && app->shell() != shell; }));
    EXPECT_EQ(app->shell()->titleLabel()->text(), QStringLiteral("Second Co"));
    EXPECT_EQ(app->router().currentLocation(), QStringLiteral("/parties"));

    QAbstractButton *logout = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (logout = button(app->shell(), QStringLiteral("Log out"))) != nullptr; }));
    logout->click();
    ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    EXPECT_EQ(app->shell(), nullptr);
    EXPECT_FALSE(m_secrets->values.contains(TokenStore::key()));
}

TEST_F(WalkTest, ASetPinLocksTheBooksAndForgotSignsOutFirst)
{
    rememberSignIn();
    {
        // A PIN set on an earlier run.
        PasscodeStore earlier(*m_secrets);
        test::runTask(earlier.setPin(QStringLiteral("2468")));
    }
    startApp();
    ASSERT_TRUE(landsOn(QStringLiteral("/")));
    ASSERT_TRUE(test::waitUntil([&] { return services->lock()->state().loaded; }));
    EXPECT_EQ(app->currentPage(), nullptr) << "nothing of the books is built while locked";
    auto *lockScreen = app->findChild<LockScreen *>();
    ASSERT_NE(lockScreen, nullptr);

    QTest::keyClicks(lockScreen->pinBox(), QStringLiteral("2468"));
    QTest::keyClick(lockScreen->pinBox(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return app->currentPage() != nullptr; }));
    EXPECT_NE(app->shell(), nullptr);

    services->lock()->lockNow();
    ASSERT_TRUE(test::waitUntil([&] { return app->currentPage() == nullptr; }));
    lockScreen = app->findChild<LockScreen *>();
    ASSERT_NE(lockScreen, nullptr);
    QAbstractButton *forgot = button(lockScreen, QStringLiteral("Forgot PIN? Sign out"));
    if (!forgot) {
        for (auto *b : lockScreen->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("Forgot PIN? Sign out"))
                forgot = b;
    }
    ASSERT_NE(forgot, nullptr);
    forgot->click();
    ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    ASSERT_TRUE(test::waitUntil([&] { return !services->lock()->state().hasPin; }));
    EXPECT_FALSE(m_secrets->values.contains(TokenStore::key()));
    EXPECT_FALSE(m_secrets->values.contains(PasscodeStore::key()));
}

// Without a keychain the PIN is held for this run only: Settings does not promise a PIN at the next start,
// and setting one says so before it is saved.
TEST_F(WalkTest, WithoutAKeychainSettingAPinSaysItLastsOnlyThisRun)
{
    m_secrets->lasting = false;
    startAtHome();
    ASSERT_FALSE(HasFatalFailure());
    PinDialog *dialog = openSetPin();
    ASSERT_NE(dialog, nullptr);
    QWidget *rows = app->findChild<QWidget *>(QStringLiteral("accountRows"));
    ASSERT_NE(rows, nullptr);
    const auto rowTexts = [&] {
        QStringList out;
        for (auto *label : rows->findChildren<QLabel *>())
            out << label->text();
        return out.join(QLatin1Char('\n'));
    };
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("a PIN lasts only until the app closes")))
        << qPrintable(rowTexts());

    ASSERT_NE(dialog->notKeptNote(), nullptr);
    EXPECT_TRUE(dialog->notKeptNote()->isVisible());
    EXPECT_TRUE(dialog->notKeptNote()->text().contains(QStringLiteral("lasts only until the app closes")));
    enterPin(dialog, QStringLiteral("1234"));
    ASSERT_TRUE(test::waitUntil([&] { return services->lock()->state().hasPin; }));
    EXPECT_FALSE(rowTexts().contains(QStringLiteral("when you open the app"))) << qPrintable(rowTexts());
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("will not ask for it at the next start")))
        << qPrintable(rowTexts());
    EXPECT_EQ(m_secrets->values.value(PasscodeStore::key()).size(), 89) << "salted and hashed, as ever";
    ASSERT_TRUE(test::waitUntil([&] { return app->findChild<PinDialog *>() == nullptr; }));

    // With a keychain the PIN dialog has nothing to warn of.
    m_secrets->lasting = true;
    PinDialog *change = showPinDialog(rows, services->lock(), true, false);
    EXPECT_EQ(change->notKeptNote(), nullptr);
    change->reject();
}

// Setting a PIN from its row's button turns the row's buttons into "Change" and "Remove": the focus stays on
// the PIN row, not on the next row's button.
TEST_F(WalkTest, AfterSettingAPinTheFocusIsOnThePinRow)
{
    startAtHome();
    ASSERT_FALSE(HasFatalFailure());
    PinDialog *dialog = openSetPin();
    ASSERT_NE(dialog, nullptr);
    enterPin(dialog, QStringLiteral("1234"));
    ASSERT_TRUE(test::waitUntil([&] { return services->lock()->state().hasPin; }));
    ASSERT_TRUE(test::waitUntil([&] { return app->findChild<PinDialog *>() == nullptr; }));
    const auto onChangePin = [] {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus->accessibleName() == QStringLiteral("Change PIN");
    };
    EXPECT_TRUE(test::waitUntil(onChangePin)) << qPrintable(test::describeFocus());
    // And it stays there once what the closed dialog set off has run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(onChangePin()) << qPrintable(test::describeFocus());
}

// A topic card of the playbook opens its lesson: the focus goes into the lesson, not back to the page's top.
TEST_F(WalkTest, OpeningAPlaybookTopicPutsTheFocusInItsLesson)
{
    startAtHome();
    ASSERT_FALSE(HasFatalFailure());
    app->go(QStringLiteral("/keyboard/playbook"));
    QPushButton *card = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        card = app->findChild<QPushButton *>(QStringLiteral("topic-navigation"));
        return card && card->isVisible();
    }));
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Space);
    ASSERT_TRUE(landsOn(QStringLiteral("/keyboard/playbook?topic=navigation")));
    KeyboardPlaybookScreen *page = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (page = pageAs<KeyboardPlaybookScreen>()) && page->lesson(); }));
    QWidget *lesson = page->findChild<QWidget *>(QStringLiteral("lesson"));
    ASSERT_NE(lesson, nullptr);
    const auto inLesson = [lesson] {
        QWidget *focus = QApplication::focusWidget();
        return focus && lesson->isAncestorOf(focus);
    };
    EXPECT_TRUE(test::waitUntil(inLesson)) << qPrintable(test::describeFocus());
    QCoreApplication::processEvents();
    EXPECT_TRUE(inLesson()) << qPrintable(test::describeFocus());
}

// --- The shortcut help key

TEST_F(WalkTest, TheHelpKeyShowsOneOverlayThatLeadsToTheKeyboardSettings)
{
    startAtHome();
    ASSERT_FALSE(HasFatalFailure());
    const auto overlays = [&] {
        QList<ShortcutOverlay *> open;
        for (auto *o : app->findChildren<ShortcutOverlay *>())
            if (o->isVisible())
                open << o;
        return open;
    };
    const auto helpKey = [] {
        QWidget *target =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key_Slash, Qt::ControlModifier);
    };
    helpKey();
    ASSERT_TRUE(test::waitUntil([&] { return overlays().size() == 1; }));
    // A firm's screens answer what this one does not: the sheet lists them too.
    EXPECT_TRUE(overlays().first()->content().elsewhere.contains(AppCommand::adjustStock));
    EXPECT_NE(overlays().first()->findChild<QPushButton *>(QStringLiteral("viewAllShortcuts")), nullptr);
    // Pressed again from inside the open overlay: nothing more.
    QTest::keyClick(overlays().first()->findChild<QPushButton *>(QStringLiteral("closeOverlay")),
                    Qt::Key_Slash, Qt::ControlModifier);
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_EQ(overlays().size(), 1);

    auto *change = overlays().first()->findChild<QPushButton *>(QStringLiteral("changeShortcuts"));
    ASSERT_NE(change, nullptr);
    change->click();
    ASSERT_TRUE(landsOn(QStringLiteral("/keyboard")));
    ASSERT_TRUE(test::waitUntil([&] { return pageAs<KeyboardSettingsScreen>() != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return !shortcutOverlayOpen(); }));
}

// --- The focus under a pushed page

TEST_F(WalkTest, ClosingAPushedPageGivesTheFocusBackOrToThePagesFirstStop)
{
    startAtHome();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    // A page of the shell that loads nothing, so its stops stay put.
    app->go(QStringLiteral("/keyboard"));
    ASSERT_TRUE(landsOn(QStringLiteral("/keyboard")));
    ASSERT_TRUE(test::waitUntil([&] { return pageAs<KeyboardSettingsScreen>() != nullptr; }));
    QWidget *home = app->currentPage();
    auto *stays = new QPushButton(QStringLiteral("Stays"), home);
    stays->show();
    auto *extra = new QPushButton(QStringLiteral("Extra"), home);
    extra->move(0, 40);
    extra->show();
    const QString preview = QStringLiteral("/print-preview/gone");
    // Pushes the preview over the shell from where the focus is, then closes it as its Back does.
    const auto coverAndClose = [&](const std::function<void()> &whileCovered) {
        app->push(preview);
        ASSERT_TRUE(landsOn(preview));
        EXPECT_EQ(app->router().stack().size(), 2);
        if (whileCovered)
            whileCovered();
        ASSERT_TRUE(app->router().pop());
        ASSERT_TRUE(landsOn(QStringLiteral("/keyboard")));
        ASSERT_EQ(app->currentPage(), home) << "the page under the preview stays built";
    };

    // A sidebar entry (the sidebar may build its rows again meanwhile, keeping the focused one).
    const auto parties = [&] {
        return button(app->shell(), QStringLiteral("Parties"));
    };
    ASSERT_NE(parties(), nullptr);
    parties()->setFocus();
    coverAndClose([&] { EXPECT_NE(QApplication::focusWidget(), parties()); });
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == parties(); }))
        << "a sidebar entry gets it back, not the app bar: "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");

    extra->setFocus();
    coverAndClose({});
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == extra; }));

    // The control is gone by the time the preview closes: the page's first stop takes the focus.
    extra->setFocus();
    coverAndClose([&] { delete extra; });
    QWidget *first = firstTabStopIn(home);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == first; }))
        << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none");
}

// A full-screen page opened with "go" (an editor, the preview after a save) and left again: the focus
// goes back into the shell's page, to the control that had it or to the page's first stop, never to the
// app bar or the sync banner.
TEST_F(WalkTest, LeavingAFullScreenPageGivesTheFocusToTheShellsPage)
{
    startAtHome();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    const QString preview = QStringLiteral("/print-preview/gone"); // its Esc goes home
    const auto coverAndEscape = [&](const std::function<void()> &whileCovered) {
        app->go(preview);
        ASSERT_TRUE(landsOn(preview));
        ASSERT_EQ(app->router().stack().size(), 1);
        ASSERT_TRUE(test::waitUntil([&] {
            QWidget *focus = QApplication::focusWidget();
            return focus && app->currentPage() && app->currentPage()->isAncestorOf(focus);
        }));
        if (whileCovered)
            whileCovered();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(landsOn(QStringLiteral("/")));
    };
    const auto focusName = [] {
        QWidget *focus = QApplication::focusWidget();
        return focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ')
                + focus->accessibleName() + QLatin1Char(' ') + focus->objectName()
                     : QStringLiteral("none");
    };

    // The control that had the focus has it again.
    QWidget *home = app->currentPage();
    auto *stays = new QPushButton(QStringLiteral("Stays"), home);
    stays->show();
    auto *extra = new QPushButton(QStringLiteral("Extra"), home);
    extra->move(0, 40);
    extra->show();
    extra->setFocus();
    coverAndEscape({});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(app->currentPage(), home);
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == extra; }))
        << qPrintable(focusName());

    // It went meanwhile (a list built again after a save): the page's first stop takes the focus.
    coverAndEscape([&] { delete extra; });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(app->currentPage(), home);
    QWidget *first = firstTabStopIn(home);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == first; }))
        << qPrintable(focusName());
}

// A stray Enter on the sidebar does not throw a bill away: leaving a till with items asks first, "Keep
// Editing" stays with the bill, "Discard" goes; an empty till is left at once.
TEST_F(WalkTest, LeavingATillWithItemsAsksFirst)
{
    startAtHome();
    ASSERT_FALSE(HasFatalFailure());
    app->go(QStringLiteral("/pos"));
    ASSERT_TRUE(landsOn(QStringLiteral("/pos")));
    ASSERT_TRUE(test::waitUntil([&] {
        return pageAs<PosScreen>() && pageAs<PosScreen>()->holder().state().loadStatus != LoadStatus::loading;
    }));
    pageAs<PosScreen>()->holder().add(test::PosBackend::itemOf(QStringLiteral("i1"), QStringLiteral("Rice")));
    ASSERT_FALSE(pageAs<PosScreen>()->holder().state().cart.isEmpty());

    const auto question = [] {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *d = qobject_cast<QDialog *>(w);
                d && d->isVisible() && d->windowTitle() == QStringLiteral("Discard changes?"))
                return d;
        return static_cast<QDialog *>(nullptr);
    };
    const auto enterOnParties = [&] {
        // The sidebar's rows are made again when the page changes; on a busy machine that can take a while.
        QAbstractButton *parties = nullptr;
        ASSERT_TRUE(test::waitUntil(
            [&] { return (parties = button(app->shell(), QStringLiteral("Parties"))) != nullptr; }));
        parties->setFocus();
        QTest::keyClick(parties, Qt::Key_Return);
    };
    enterOnParties();
    ASSERT_TRUE(test::waitUntil([&] { return question() != nullptr; }));
    EXPECT_EQ(app->router().currentLocation(), QStringLiteral("/pos"));
    QTest::keyClick(question(), Qt::Key_Escape); // Keep Editing
    ASSERT_TRUE(test::waitUntil([&] { return question() == nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(app->router().currentLocation(), QStringLiteral("/pos"));
    ASSERT_NE(pageAs<PosScreen>(), nullptr);
    EXPECT_EQ(pageAs<PosScreen>()->holder().state().cart.size(), 1) << "the bill is kept";

    enterOnParties();
    ASSERT_TRUE(test::waitUntil([&] { return question() != nullptr; }));
    QPushButton *discard = nullptr;
    for (auto *b : question()->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Discard"))
            discard = b;
    ASSERT_NE(discard, nullptr);
    discard->setFocus();
    QTest::keyClick(discard, Qt::Key_Return);
    ASSERT_TRUE(landsOn(QStringLiteral("/parties")));

    // Back on an empty till, the sidebar leaves at once.
    app->go(QStringLiteral("/pos"));
    ASSERT_TRUE(test::waitUntil([&] { return pageAs<PosScreen>() != nullptr; }));
    enterOnParties();
    ASSERT_TRUE(landsOn(QStringLiteral("/parties")));
    EXPECT_EQ(question(), nullptr);
}

// --- The master's way in, the window title, the keychain notice

TEST(StartLocation, OnlyTheMasterOptionIsRead)
{
    EXPECT_EQ(startLocation({}), QStringLiteral("/"));
    EXPECT_EQ(startLocation({"--master"}), QStringLiteral("/master"));
    EXPECT_EQ(startLocation({"--verbose", "--master"}), QStringLiteral("/master"));
    EXPECT_EQ(startLocation({"--masters", "master", "/master"}), QStringLiteral("/"));
}

TEST_F(WalkTest, TheMasterOptionOpensTheMasterSignIn)
{
    startApp(startLocation({"--master"}));
    ASSERT_TRUE(landsOn(QStringLiteral("/master")));
    ASSERT_NE(pageAs<LoginScreen>(), nullptr);
    bool masterHeading = false;
    for (auto *label : app->findChildren<QLabel *>())
        masterHeading =
            masterHeading || (label->isVisible() && label->text() == QStringLiteral("Master admin"));
    EXPECT_TRUE(masterHeading);
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Master sign in \u2014 Orvane"));
}

// A start on the master sign-in does not open a business session kept on the device (nor ask for its PIN);
// whoever then signs in, signing out comes back to the master sign-in.
TEST_F(WalkTest, AMasterStartLeadsToTheMasterSignInWhateverIsStored)
{
    rememberSignIn(test::userJson(QStringLiteral("u1"), QStringLiteral("f1"), QStringLiteral("salesman")));
    {
        PasscodeStore earlier(*m_secrets);
        test::runTask(earlier.setPin(QStringLiteral("2468")));
    }
    QJsonObject master = test::userJson(QStringLiteral("m1"), QString(), QStringLiteral("owner"));
    master.insert(QStringLiteral("master"), true);
    service.on(
        "POST", QStringLiteral("/auth/master-login"),
        FakeAnswer::json(QJsonObject {{QStringLiteral("accessToken"), test::tokenFor(QJsonValue::Null)},
                                      {QStringLiteral("user"), master}}));
    service.on("GET", QStringLiteral("/platform/tenants"), FakeAnswer::json(QJsonArray {}));
    startApp(startLocation({"--master"}));
    ASSERT_TRUE(landsOn(QStringLiteral("/master"))) << qPrintable(app->router().currentLocation());
    ASSERT_TRUE(test::waitUntil([&] { return services->lock()->state().loaded; }));
    EXPECT_EQ(services->session()->state().status, AuthStatus::signedOut);
    auto *login = pageAs<LoginScreen>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(app->findChild<LockScreen *>(), nullptr) << "no PIN asked for a session not opened";
    EXPECT_TRUE(m_secrets->values.contains(TokenStore::key()))
        << "the business session stays for a usual start";

    QTest::keyClicks(login->emailBox(), QStringLiteral("master@example.in"));
    QTest::keyClicks(login->passwordBox(), QStringLiteral("secret-pw"));
    QTest::keyClick(login->passwordBox(), Qt::Key_Return);
    ASSERT_TRUE(landsOn(QStringLiteral("/platform"))) << qPrintable(app->router().currentLocation());
    services->session()->add(AuthLogoutRequested {});
    ASSERT_TRUE(landsOn(QStringLiteral("/master"))) << qPrintable(app->router().currentLocation());

    // The business sign-in, reached from there, also signs out to the master sign-in.
    app->go(QStringLiteral("/login"));
    ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    services->session()->add(
        AuthSignedIn {AppUser::fromJson(test::userJson(QStringLiteral("u1"), QStringLiteral("f1")))});
    ASSERT_TRUE(landsOn(QStringLiteral("/")));
    services->session()->add(AuthLogoutRequested {});
    EXPECT_TRUE(landsOn(QStringLiteral("/master"))) << qPrintable(app->router().currentLocation());
}

// A master session kept on the device is opened by a master start, and signing out leads to the master
// sign-in.
TEST_F(WalkTest, AMasterStartOpensAStoredMasterSession)
{
    QJsonObject master = test::userJson(QStringLiteral("m1"), QStringLiteral("f1"), QStringLiteral("owner"));
    master.insert(QStringLiteral("master"), true);
    rememberSignIn(master);
    service.on("GET", QStringLiteral("/platform/tenants"), FakeAnswer::json(QJsonArray {}));
    startApp(startLocation({"--master"}));
    ASSERT_TRUE(landsOn(QStringLiteral("/platform"))) << qPrintable(app->router().currentLocation());
    services->session()->add(AuthLogoutRequested {});
    EXPECT_TRUE(landsOn(QStringLiteral("/master"))) << qPrintable(app->router().currentLocation());
}

TEST_F(WalkTest, TheWindowTitleNamesThePageAndTheFirm)
{
    rememberSignIn();
    startApp();
    ASSERT_TRUE(landsOn(QStringLiteral("/")));
    ASSERT_TRUE(test::waitUntil([&] { return app->shell() != nullptr; }));
    app->go(QStringLiteral("/parties"));
    ASSERT_TRUE(landsOn(QStringLiteral("/parties")));
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Parties \u2014 Shree Traders \u2014 Orvane"));
    app->go(QStringLiteral("/sale-invoices"));
    ASSERT_TRUE(landsOn(QStringLiteral("/sale-invoices")));
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Sale Invoices \u2014 Shree Traders \u2014 Orvane"));
    services->session()->add(AuthFirmRenamed {QStringLiteral("Shree Traders & Sons")});
    EXPECT_TRUE(test::waitUntil([&] {
        return app->windowTitle()
            == QStringLiteral("Sale Invoices \u2014 Shree Traders & Sons \u2014 Orvane");
    })) << qPrintable(app->windowTitle());
}

TEST_F(WalkTest, TheMastersShellHasNoSyncBannerAndNoRoleDot)
{
    QJsonObject master = test::userJson(QStringLiteral("m1"), QStringLiteral("f1"), QStringLiteral("master"));
    master.insert(QStringLiteral("master"), true);
    master.insert(QStringLiteral("fullName"), QStringLiteral("Master admin"));
    rememberSignIn(master);
    service.on("GET", QStringLiteral("/platform/tenants"), FakeAnswer::json(QJsonArray {}));
    startApp();
    ASSERT_TRUE(landsOn(QStringLiteral("/platform")));
    ASSERT_TRUE(test::waitUntil([&] { return app->shell() != nullptr; }));
    for (auto *label : app->shell()->findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        EXPECT_FALSE(label->text().contains(QStringLiteral("sync not done"))) << qPrintable(label->text());
        EXPECT_FALSE(label->text().endsWith(QStringLiteral(" \u00b7"))) << qPrintable(label->text());
    }
    QWidget *row = app->shell()->findChild<QWidget *>(QStringLiteral("companyRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->toolTip().trimmed().endsWith(QStringLiteral("\u00b7"))) << qPrintable(row->toolTip());
}

// A dialog opened over a page keeps the keys: the page's own keys (its "new") and the app's do not act
// while it is open, so no second dialog opens over the first.
TEST_F(WalkTest, ThePagesKeysDoNotActInsideADialogOpenOverIt)
{
    service.on("GET", QStringLiteral("/loan-accounts"), FakeAnswer::json(QJsonArray {}));
    service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(QJsonArray {}));
    startAtHome();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    app->go(QStringLiteral("/loan-accounts"));
    ASSERT_TRUE(landsOn(QStringLiteral("/loan-accounts")));
    const auto dialogs = [] {
        QList<QDialog *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                shown << d;
        return shown;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && app->currentPage()->isAncestorOf(focus);
    }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return dialogs().size() == 1; }));
    QDialog *first = dialogs().first();
    ASSERT_TRUE(test::waitUntil(
        [first] { return QApplication::focusWidget() && first->isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_EQ(dialogs().size(), 1) << "another dialog opened over the first";
    EXPECT_TRUE(first->isAncestorOf(QApplication::focusWidget()));
    first->reject();
}

// Quick search from the keyboard alone: its key opens it with the focus in its box, the arrows walk into
// the hits and back, Enter opens the one walked to, and Escape closes it with the focus back on the
// control that had it. Every key goes to the widget that holds the focus, as the user's would.
TEST_F(WalkTest, QuickSearchWorksFromTheKeyboardAndEscapeGivesTheFocusBack)
{
    service.on("GET", QStringLiteral("/search"),
               FakeAnswer::json(QJsonObject {
                   {QStringLiteral("parties"),
                    QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("p1")},
                                             {QStringLiteral("name"), QStringLiteral("Ravi Traders")}},
                                QJsonObject {{QStringLiteral("id"), QStringLiteral("p2")},
                                             {QStringLiteral("name"), QStringLiteral("Rajesh Stores")}}}},
                   {QStringLiteral("items"), QJsonArray {}},
                   {QStringLiteral("invoices"), QJsonArray {}}}));
    startAtHome();
    ASSERT_FALSE(HasFatalFailure());
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    app->go(QStringLiteral("/keyboard"));
    ASSERT_TRUE(landsOn(QStringLiteral("/keyboard")));
    ASSERT_TRUE(test::waitUntil([&] { return pageAs<KeyboardSettingsScreen>() != nullptr; }));
    // A box of the page holding text, the cursor at its start: the key is the program's, not the box's.
    auto *mine = new QLineEdit(QStringLiteral("keep me"), app->currentPage());
    mine->show();
    mine->setFocus();
    mine->setCursorPosition(0);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == mine; }));
    const auto focus = [] {
        return QApplication::focusWidget();
    };
    const auto openSearch = [&]() -> QuickSearchDialog * {
        QTest::keyClick(focus(), Qt::Key_K, Qt::ControlModifier);
        QuickSearchDialog *dialog = nullptr;
        test::waitUntil([&] {
            dialog = app->findChild<QuickSearchDialog *>();
            return dialog && dialog->isVisible() && focus() == dialog->box();
        });
        return dialog;
    };

    // Escape: closed, nowhere gone, the focus back in the box of the page.
    QuickSearchDialog *dialog = openSearch();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(focus(), dialog->box()) << (focus() ? focus()->metaObject()->className() : "none");
    QTest::keyClick(focus(), Qt::Key_K, Qt::ControlModifier); // no second search over the first
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_EQ(app->findChildren<QuickSearchDialog *>().size(), 1);
    QTest::keyClicks(focus(), QStringLiteral("ra"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->list()->count() == 2 && dialog->message().isEmpty(); }));
    QTest::keyClick(focus(), Qt::Key_Down);
    ASSERT_EQ(focus(), dialog->list());
    QTest::keyClick(focus(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return app->findChild<QuickSearchDialog *>() == nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return focus() == mine; }))
        << (focus() ? focus()->metaObject()->className() : "none");
    EXPECT_EQ(mine->text(), QStringLiteral("keep me"));
    EXPECT_EQ(app->router().currentLocation(), QStringLiteral("/keyboard"));

    // Down, Down, Up walk the hits; Enter opens the one the focus is on.
    dialog = openSearch();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(focus(), dialog->box());
    QTest::keyClicks(focus(), QStringLiteral("ra"));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->list()->count() == 2 && dialog->message().isEmpty(); }));
    QTest::keyClick(focus(), Qt::Key_Down);
    EXPECT_EQ(focus(), dialog->list());
    EXPECT_EQ(dialog->list()->currentRow(), 0);
    QTest::keyClick(focus(), Qt::Key_Down);
    EXPECT_EQ(dialog->list()->currentRow(), 1);
    QTest::keyClick(focus(), Qt::Key_Up);
    EXPECT_EQ(dialog->list()->currentRow(), 0);
    QTest::keyClick(focus(), Qt::Key_Up); // from the first hit back up into the box
    EXPECT_EQ(focus(), dialog->box());
    QTest::keyClick(focus(), Qt::Key_Down);
    QTest::keyClick(focus(), Qt::Key_Down);
    EXPECT_EQ(dialog->list()->currentRow(), 1);
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_TRUE(landsOn(QStringLiteral("/parties?open=p2"))) << qPrintable(app->router().currentLocation());
    EXPECT_EQ(app->findChild<QuickSearchDialog *>(), nullptr);
}

// The master console offers no quick search (the searches are a firm's): the key is neither listed on the
// console nor answered there, and the commands the sheet does list there are answered.
TEST_F(WalkTest, TheMasterConsoleListsAndAnswersNoQuickSearch)
{
    service.on("GET", QStringLiteral("/search"),
               FakeAnswer::error(403, QStringLiteral("You do not have permission to do that.")));
    startOnMasterConsole();
    ASSERT_FALSE(HasFatalFailure());
    QWidget *focus = QApplication::focusWidget();
    const QList<KeyboardScope *> scopes = activeKeyboardScopes(focus);
    const OverlayContent sheet = OverlayContent::of(scopes, services->keyboard()->state(), focus);
    EXPECT_FALSE(sheet.here.contains(AppCommand::quickSearch)) << "listed on the console";
    for (AppCommand command : sheet.here) {
        bool answered = false;
        for (KeyboardScope *scope : scopes)
            answered = answered || scope->answers(command);
        EXPECT_TRUE(answered) << qPrintable(command.label());
    }

    QTest::keyClick(focus, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(test::waitForQueuedWork());
    bool searchOpen = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        searchOpen = searchOpen || (qobject_cast<QuickSearchDialog *>(w) && w->isVisible());
    EXPECT_FALSE(searchOpen) << "the key opened a search";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    ASSERT_TRUE(test::waitForQueuedWork()); // with no search open, nothing waits to search for the text
    EXPECT_TRUE(service.requestsTo("GET", QStringLiteral("/search")).isEmpty());
}

// The master's console has none of a firm's screens: its shortcut sheet, opened with its key, lists what the
// console answers and the fixed navigation keys, not the firm screens' keys under a heading of their own.
TEST_F(WalkTest, TheMastersShortcutSheetListsOnlyWhatTheConsoleAnswers)
{
    startOnMasterConsole();
    ASSERT_FALSE(HasFatalFailure());
    const QList<KeyboardScope *> scopes = activeKeyboardScopes(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Slash, Qt::ControlModifier);
    ShortcutOverlay *sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        sheet = app->findChild<ShortcutOverlay *>();
        return sheet && sheet->isVisible();
    }));
    EXPECT_TRUE(sheet->content().elsewhere.isEmpty());
    QStringList captions;
    for (QLabel *caption : sheet->findChildren<QLabel *>(QStringLiteral("overlayCaption")))
        captions << caption->text();
    EXPECT_FALSE(captions.contains(QStringLiteral("SHORTCUTS"))) << qPrintable(captions.join(u','));
    EXPECT_FALSE(captions.contains(QStringLiteral("ELSEWHERE"))) << qPrintable(captions.join(u','));
    EXPECT_EQ(sheet->findChild<QPushButton *>(QStringLiteral("viewAllShortcuts")), nullptr)
        << "it leads to a firm's keys";
    for (AppCommand command : sheet->content().here) {
        bool answered = false;
        for (KeyboardScope *scope : scopes)
            answered = answered || scope->answers(command);
        EXPECT_TRUE(answered) << qPrintable(command.label());
    }
    sheet->reject();
}

TEST_F(WalkTest, WithoutAKeychainTheSignInPageSaysSoQuietly)
{
    services->setSignInNotice(
        QStringLiteral("Sign-in is not remembered on this computer: no secure credential store"));
    startApp();
    ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    auto *login = pageAs<LoginScreen>();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return login->deviceNotice()->isVisible(); }));
    EXPECT_EQ(login->deviceNotice()->text(),
              QStringLiteral("Sign-in is not remembered on this computer: no secure credential store"));
    EXPECT_TRUE(currentNoticeText(app.get()).isEmpty()) << "no notice, and no error";
}

} // namespace
} // namespace orvane

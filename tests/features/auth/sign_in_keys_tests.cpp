/*
 * Types into the login and registration pages with synthetic key events and checks where the focus
 * goes, what the service receives and how a refusal looks. A test scripts its answer, builds and
 * shows a page, waits for the opening focus and then mostly sends keys to whichever widget has the
 * focus, so a wrong focus order makes it fail. The scripted answers are all refusals, which keeps
 * the tests on the form and out of a signed-in session.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/auth/login_screen.h"
#include "features/auth/register_screen.h"
#include "session/auth_bloc.h"
#include "session_rig.h"
#include "shared/inline_spinner.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

// The sign-in pages driven from the keyboard, with the keyboard framework installed as start-up does.
class SignInKeysTest : public testing::Test
{
protected:
    SignInKeysTest()
    {
        shortcuts.setEnterNavigation(&enter);
        shortcuts.install();
        session = std::make_shared<AuthBloc>(*rig.auth);
    }
    // The shortcuts hold a pointer to `enter`, which is declared after them and so destroyed
    // before them. This body runs ahead of both, while the pointer is still good.
    ~SignInKeysTest() override { shortcuts.uninstall(); }

    static void showPage(QWidget *page)
    {
        page->resize(1000, 760);
        page->show();
        // focusWidget() belongs to the active window, so the page is activated here instead of
        // leaving that to the platform.
        QApplication::setActiveWindow(page);
    }
    // Null while nothing has the focus, which is why the tests wait for the first field before
    // they send a key through it.
    static QWidget *focused() { return QApplication::focusWidget(); }

    KeyboardShortcuts shortcuts;
    EnterKeyNavigation enter;
    test::SessionRig rig;
    std::shared_ptr<AuthBloc> session;
};

TEST_F(SignInKeysTest, SignInAndMasterSignInOpenInTheEmailAndEnterInThePasswordSignsIn)
{
    for (const bool master : {false, true}) {
        const QString path = master ? QStringLiteral("/auth/master-login") : QStringLiteral("/auth/login");
        // The delay leaves time to look at the button while the request is still open.
        rig.service.on("POST", path,
                       FakeAnswer::error(401, QStringLiteral("Wrong email or password")).after(200));
        LoginScreen page(*rig.auth, session, master, [](const QString &) {});
        showPage(&page);
        ASSERT_TRUE(test::waitUntil([&page] { return page.emailBox()->hasFocus(); })) << master;
        QTest::keyClicks(focused(), QStringLiteral("asha@example.in"));
        // Enter in the email moves on to the password; Enter there sends the form.
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(focused(), page.passwordBox()) << master;
        QTest::keyClicks(focused(), QStringLiteral("secret"));
        QTest::keyClick(focused(), Qt::Key_Return);
        // Both passes share one service, and its requests add up. Counting by path keeps 1 the
        // right number in the second pass.
        ASSERT_TRUE(test::waitUntil([&] { return rig.service.requestsTo("POST", path).size() == 1; }))
            << master;
        // While it waits the main button is off and turns a spinner in place of its text.
        auto *main = page.findChild<QPushButton *>(QStringLiteral("loginButton"));
        auto *spinner = main->findChild<InlineSpinner *>();
        ASSERT_NE(spinner, nullptr);
        EXPECT_FALSE(main->isEnabled());
        EXPECT_TRUE(main->text().isEmpty());
        EXPECT_TRUE(spinner->isVisible());
        ASSERT_TRUE(test::waitUntil([&page] { return page.errorBanner()->isVisible(); })) << master;
        EXPECT_EQ(page.errorBanner()->text(), QStringLiteral("Wrong email or password"));
        EXPECT_TRUE(main->isEnabled());
        EXPECT_EQ(main->text(), QStringLiteral("Log in"));
        EXPECT_FALSE(spinner->isVisible());
        EXPECT_TRUE(page.errorBanner()->wordWrap());
    }
}

TEST_F(SignInKeysTest, AHalfTypedEmailIsNotJudgedUntilTheFieldIsLeft)
{
    LoginScreen page(*rig.auth, session, false, [](const QString &) {});
    showPage(&page);
    ASSERT_TRUE(test::waitUntil([&page] { return page.emailBox()->hasFocus(); }));
    QTest::keyClicks(page.emailBox(), QStringLiteral("a"));
    // An unset property also reads as false, so it takes the check after Tab to show that the
    // field is ever marked.
    EXPECT_FALSE(page.emailBox()->property("invalid").toBool());
    QTest::keyClick(page.emailBox(), Qt::Key_Tab);
    EXPECT_TRUE(page.emailBox()->property("invalid").toBool());
}

// A refusal long enough to wrap is shown whole: the banner is as tall as its lines at the width it is given,
// with the sign-in column narrower than the page beside the brand panel and on a page of its own.
TEST_F(SignInKeysTest, ALongRefusalIsShownOnAllItsLines)
{
    const QString message = QStringLiteral("Could not store the sign-in on this device. Please try again. "
                                           "The device's credential store did not answer.");
    rig.service.on("POST", QStringLiteral("/auth/login"), FakeAnswer::error(401, message));
    for (const int width : {1000, 700}) {
        LoginScreen page(*rig.auth, session, false, [](const QString &) {});
        page.resize(width, 760);
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(test::waitUntil([&page] { return page.emailBox()->hasFocus(); })) << width;
        QTest::keyClicks(focused(), QStringLiteral("asha@example.in"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTest::keyClicks(focused(), QStringLiteral("secret"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QLabel *banner = page.errorBanner();
        ASSERT_TRUE(test::waitUntil([banner] { return banner->isVisible(); })) << width;
        // A layout change is carried out through posted events, so they are run before any
        // geometry is read.
        QApplication::processEvents();
        // This is a height in pixels, not a count of lines. With a font height of 16 it must
        // exceed 32 for the text to count as wrapped, which one line with up to 16 of padding does
        // not reach.
        const int lines = banner->heightForWidth(banner->width());
        ASSERT_GT(lines, banner->fontMetrics().height() * 2) << width; // it does wrap at this width
        EXPECT_GE(banner->height(), lines) << width;
        // Nothing below it is pushed over it either.
        auto *main = page.findChild<QPushButton *>(QStringLiteral("loginButton"));
        // Both points are mapped to the page, because positions relative to different parents
        // cannot be compared: the button's top must not lie above the banner's bottom edge.
        EXPECT_GE(main->mapTo(&page, QPoint(0, 0)).y(), banner->mapTo(&page, QPoint(0, banner->height())).y())
            << width;
    }
}

TEST_F(SignInKeysTest, RegistrationOpensInItsFirstFieldAndEnterWalksThroughTheStatePicker)
{
    rig.service.on("POST", QStringLiteral("/auth/register"),
                   FakeAnswer::error(409, QStringLiteral("An account with this email already exists")));
    RegisterScreen page(*rig.auth, session, [](const QString &) {});
    showPage(&page);
    auto *business = page.findChild<QLineEdit *>(QStringLiteral("businessBox"));
    auto *state = page.findChild<QComboBox *>(QStringLiteral("stateBox"));
    ASSERT_TRUE(test::waitUntil([business] { return business->hasFocus(); }));
    QTest::keyClicks(focused(), QStringLiteral("Asha Stores"));
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_EQ(focused(), state);
    QTest::keyClick(state, Qt::Key_Down);
    QTest::keyClick(state, Qt::Key_Return);
    EXPECT_EQ(focused(), page.findChild<QLineEdit *>(QStringLiteral("nameBox")))
        << "Enter picked and moved on";
    // The focus moving on does not prove that a state was chosen, so the data of the current entry
    // is checked as well.
    EXPECT_FALSE(state->currentData().toString().isEmpty());
    QTest::keyClicks(focused(), QStringLiteral("Asha"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::keyClicks(focused(), QStringLiteral("asha@example.in"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::keyClicks(focused(), QStringLiteral("password1"));
    QTest::keyClick(focused(), Qt::Key_Return);
    // No button is clicked: the Enter typed after the password is what sends the form.
    ASSERT_TRUE(test::waitUntil(
        [this] { return rig.service.requestsTo("POST", QStringLiteral("/auth/register")).size() == 1; }));
}

} // namespace
} // namespace orvane

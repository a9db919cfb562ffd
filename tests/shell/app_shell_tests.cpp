/*
 * Builds real shells over a signed-in session and checks what they lay out for a width and a role,
 * that the footer fits, and how a theme or accent change reaches the sidebar. A shell test adds
 * AuthSignedIn to the session, constructs the AppShell over the holders, then resizes and shows
 * it. Widgets settle over later turns of the event loop, so conditions are polled with waitUntil
 * before they are relied on. The theme tests change the application's style sheet and accent,
 * which the whole process shares, and put them back at the end.
 */
#include "features/auth/session_rig.h"
#include "main/startup/app_pages.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "session/lock_cubit.h"
#include "session/passcode_store.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_theme.h"
#include "shell/app_shell.h"
#include "shell/nav_cubit.h"
#include "shell/nav_for.h"
#include "shell/sidebar.h"
#include "shell/sidebar_cubit.h"
#include "shell/sidebar_row.h"
#include "shell_holders.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// One row of the layout table: a role and a window width, followed by what the shell must show for
// them. The two quick-add flags are separate because a role may be allowed one button and not the
// other.
struct WidthCase
{
    const char *name;
    const char *role;
    int width;
    bool wide;
    const char *search; // "button", "icon" or ""
    bool addSale;
    bool addPurchase;
};

// GoogleTest finds this through the namespace of WidthCase, so it has to stay beside the struct.
// Without it a failing case is printed as raw bytes.
void PrintTo(const WidthCase &c, std::ostream *os)
{
    *os << c.name;
}

// The holders are a base class, so they are complete before nav is made and are still there when
// it goes. GoogleTest makes a new fixture for each row, so no session state passes from one case
// to the next.
class AppShellLayoutTest : public testing::TestWithParam<WidthCase>, protected test::ShellHolders
{
protected:
    std::shared_ptr<NavCubit> nav = std::make_shared<NavCubit>(QStringLiteral("/"), navSections(appPages()));
};

TEST_P(AppShellLayoutTest, ShowsWhatTheWidthAndRoleAllow)
{
    const WidthCase &c = GetParam();
    AppUser user = AppUser::fromJson(
        test::userJson(QStringLiteral("u1"), QStringLiteral("f1"), QString::fromLatin1(c.role)));
    // The master is known by this flag and not by the role in the JSON. Wrapping the role in a
    // QByteArray compares the characters; two plain char pointers would compare addresses.
    user.master = QByteArray(c.role) == "master";
    session->add(AuthSignedIn {user});
    // The push action keeps a reference to this list, so it is declared before the shell and
    // outlives it.
    QStringList pushed;
    AppShell::Actions actions;
    actions.go = [](const QString &) {
    };
    actions.push = [&pushed](const QString &l) {
        pushed << l;
    };
    AppShell shell({session, firm, lock, nav, &appPages()}, sidebar, nullptr, actions);
    shell.resize(c.width, 700);
    shell.show();
    // The width decides the whole layout, so nothing is checked until the window really has the
    // width of the case.
    ASSERT_TRUE(test::waitUntil([&] { return shell.width() == c.width; }));

    EXPECT_EQ(shell.isWideLayout(), c.wide);
    EXPECT_EQ(shell.sidebarColumn()->isVisible(), c.wide);
    const QString search = QString::fromLatin1(c.search);
    // The control's object name tells its two forms apart, and a user without search has no
    // control at all. When one is expected but missing, the comparison gets an empty name and
    // fails without touching a null pointer.
    QWidget *control = shell.searchControl();
    if (search.isEmpty())
        EXPECT_EQ(control, nullptr);
    else
        EXPECT_EQ(control ? control->objectName() : QString(),
                  search == QLatin1String("button") ? QStringLiteral("searchButton")
                                                    : QStringLiteral("searchIcon"));
    EXPECT_EQ(shell.addSaleButton()->isVisible(), c.addSale);
    EXPECT_EQ(shell.addPurchaseButton()->isVisible(), c.addPurchase);
    // The click proves that the button asks for a push of the new invoice and not for a go, whose
    // action here does nothing.
    if (c.addSale) {
        shell.addSaleButton()->click();
        EXPECT_EQ(pushed, QStringList {QStringLiteral("/sale-invoices/new")});
    }
}

// The owner and accountant rows stand on both sides of each limit: 1000 and 999 for the sidebar
// column, 760 and 759 for the search button, 600 and 599 for quick add. The last two rows keep
// 1200, where an owner has everything, so that only the role can take controls away.
INSTANTIATE_TEST_SUITE_P(
    Table, AppShellLayoutTest,
    testing::Values(WidthCase {"wide_1000", "owner", 1000, true, "button", true, true},
                    WidthCase {"drawer_999", "owner", 999, false, "button", true, true},
                    WidthCase {"search_button_760", "owner", 760, false, "button", true, true},
                    WidthCase {"search_icon_759", "owner", 759, false, "icon", true, true},
                    WidthCase {"quick_add_600", "accountant", 600, false, "icon", true, true},
                    WidthCase {"no_quick_add_599", "owner", 599, false, "icon", false, false},
                    WidthCase {"salesman_sale_only", "salesman", 1200, true, "button", true, false},
                    WidthCase {"master_bare", "master", 1200, true, "", false, false}),
    [](const testing::TestParamInfo<WidthCase> &info) { return std::string(info.param.name); });

// The footer shows the company and the user whole in the sidebar's width, also with all three buttons.
TEST(AppShellFooter, TheCompanyAndTheUserShowWholeBesideTheLock)
{
    test::ShellHolders holders;
    AppUser user = AppUser::fromJson(test::userJson(QStringLiteral("u1"), QStringLiteral("f1"),
                                                    QStringLiteral("owner"), QStringLiteral("Demo Traders")));
    user.fullName = QStringLiteral("Demo Owner");
    holders.session->add(AuthSignedIn {user});
    // The PIN is set before the shell is built, since the test expects the lockNow button as well
    // as the other two. A value in the result would mean the PIN was not accepted.
    ASSERT_FALSE(test::runTask(holders.lock->setPin(QStringLiteral("1234"), QString())).has_value());
    auto nav = std::make_shared<NavCubit>(QStringLiteral("/"), navSections(appPages()));
    AppShell shell({holders.session, holders.firm, holders.lock, nav, &appPages()}, holders.sidebar, nullptr,
                   {});
    shell.resize(1600, 900);
    shell.show();
    Sidebar *sidebar = shell.sidebarColumn();
    ASSERT_TRUE(test::waitUntil([&] {
        return sidebar->findChild<QWidget *>(QStringLiteral("lockNow")) != nullptr
            && sidebar->findChild<SidebarRow *>(QStringLiteral("companyRow")) != nullptr;
    }));
    auto *company = sidebar->findChild<SidebarRow *>(QStringLiteral("companyRow"));
    // The first line is the firm's name and the second the user and the role. An exact match fails
    // if either line is wrapped or shortened.
    EXPECT_TRUE(test::waitUntil([company] {
        return company->text() == QStringLiteral("Demo Traders\nDemo Owner · Owner");
    })) << qPrintable(company->text());
    for (const char *button : {"lockNow", "switchCompany", "logOut"}) {
        QWidget *shown = sidebar->findChild<QWidget *>(QString::fromLatin1(button));
        ASSERT_NE(shown, nullptr) << button;
        EXPECT_TRUE(shown->isVisible()) << button;
        // The button's rectangle is moved into the sidebar's coordinates and must lie wholly
        // inside, so a button cut off at the edge fails even though it counts as visible.
        EXPECT_TRUE(sidebar->rect().contains(QRect(shown->mapTo(sidebar, QPoint(0, 0)), shown->size())))
            << button;
    }
}

// An entry that took two lines while its column was narrow stands one line tall again, as tall as an entry
// that never wrapped, once the column is wide enough for its title.
TEST(AppShellSidebar, AnEntryWrappedForAMomentIsOneLineTallAgainWhenTheColumnWidens)
{
    SidebarRow wrapped(QStringLiteral("/settings?tab=tax"), {QStringLiteral("Taxes & GST")});
    SidebarRow plain(QStringLiteral("/settings?tab=general"), {QStringLiteral("General")});
    // Room for "Taxes &" but not for the whole title.
    const int narrow = 32 + 12 + 4 + wrapped.fontMetrics().horizontalAdvance(QStringLiteral("Taxes &")) + 2;
    for (SidebarRow *row : {&wrapped, &plain}) {
        // 32 and 12 are the same figures that went into the narrow width above. Change them
        // together, or the title may no longer wrap where the test needs it to.
        row->setPadding(32, 12);
        row->resize(narrow, row->sizeHint().height());
        row->show();
    }
    // The wrap must really have happened; otherwise the checks after the widening would pass
    // without testing anything.
    ASSERT_TRUE(wrapped.text().contains(QLatin1Char('\n')));
    for (SidebarRow *row : {&wrapped, &plain})
        row->resize(220, row->sizeHint().height());
    EXPECT_FALSE(wrapped.text().contains(QLatin1Char('\n')));
    // Both the minimum height and the size hint are compared with the plain row, so a two-line
    // height left behind in either of them is caught.
    EXPECT_EQ(wrapped.minimumHeight(), plain.minimumHeight());
    EXPECT_EQ(wrapped.sizeHint().height(), plain.sizeHint().height());
}

// A new accent, chosen while the shell is shown, reaches the sidebar at once; the focus stays where it was,
// in the sidebar or out of it.
TEST(AppShellTheme, TheSidebarShownTakesANewAccentAndTheFocusStays)
{
    test::ShellHolders holders;
    holders.session->add(AuthSignedIn {AppUser::fromJson(
        test::userJson(QStringLiteral("u1"), QStringLiteral("f1"), QStringLiteral("owner")))});
    auto nav = std::make_shared<NavCubit>(QStringLiteral("/"), navSections(appPages()));
    AppShell shell({holders.session, holders.firm, holders.lock, nav, &appPages()}, holders.sidebar, nullptr,
                   {});
    shell.resize(1200, 700);
    shell.setLocation(QStringLiteral("/"));
    shell.show();
    shell.activateWindow();
    Sidebar *sidebar = shell.sidebarColumn();
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->row(QStringLiteral("/")) != nullptr; }));
    SidebarRow *home = sidebar->row(QStringLiteral("/"));
    // The fill of a row, left of its icon.
    const auto fill = [](QWidget *row) {
        // The sample is taken 4 pixels from the left at half the height, clear of the icon and the
        // title.
        return row->grab().toImage().pixelColor(4, row->height() / 2);
    };
    home->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return home->hasFocus(); }));
    applyTheme(*qApp, buildTheme(false));
    // Home is the location shown, so its row is filled with the accent. This confirms that the
    // sample point reads the fill before the accent is changed.
    ASSERT_EQ(fill(home), AppColors::primary());
    // The accent is set first and the theme built after it, so that the new theme is made with the
    // new accent in place.
    auto put = [](const QColor &accent) {
        AppColors::applyAccent(accent);
        applyTheme(*qApp, buildTheme(false));
    };

    const QColor teal(0x0F, 0x76, 0x6E);
    put(teal);
    // The row is looked up again because a theme change may rebuild the sidebar, after which the
    // earlier pointer need not be the row shown.
    SidebarRow *shown = sidebar->row(QStringLiteral("/"));
    // Results are only stored from here on and checked at the end, so a wrong colour cannot end
    // the test before the accent and the style sheet are put back.
    const QColor shownFill = shown ? fill(shown) : QColor();
    auto *focusedRow = qobject_cast<SidebarRow *>(QApplication::focusWidget());
    const QString focusedKey = focusedRow ? focusedRow->key() : QString();

    // Second half of the test: the focus now lies outside the sidebar. The change of accent that
    // follows also restores the default one.
    shell.addSaleButton()->setFocus();
    put(AppColors::defaultAccent());
    QWidget *focusedAfter = QApplication::focusWidget();
    qApp->setStyleSheet(QString());

    EXPECT_EQ(shownFill, teal) << shownFill.name().toStdString();
    EXPECT_EQ(focusedKey, QStringLiteral("/"));
    EXPECT_EQ(focusedAfter, shell.addSaleButton()) << "the focus is not pulled back into the sidebar";
}

} // namespace
// Every control of the sidebar's footer shows its focus plainly on the dark panel: focused, it gains a light
// ring around it that it has not without the focus.
TEST(AppShellTheme, TheSidebarsFooterButtonsShowTheirFocusOnTheDarkPanel)
{
    test::ShellHolders holders;
    holders.session->add(AuthSignedIn {AppUser::fromJson(
        test::userJson(QStringLiteral("u1"), QStringLiteral("f1"), QStringLiteral("owner")))});
    auto nav = std::make_shared<NavCubit>(QStringLiteral("/"), navSections(appPages()));
    AppShell shell({holders.session, holders.firm, holders.lock, nav, &appPages()}, holders.sidebar, nullptr,
                   {});
    shell.resize(1200, 700);
    shell.setLocation(QStringLiteral("/"));
    shell.show();
    shell.activateWindow();
    // A widget gets the keyboard focus only in an active window, and the measurements below depend
    // on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell));
    applyTheme(*qApp, buildTheme(false));
    // The guard clears the style sheet on every way out, including the early return of a failed
    // ASSERT.
    const auto guard = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    Sidebar *sidebar = shell.sidebarColumn();
    // Pixels of the button's outermost band that are nearly white, as drawn on the panel.
    const auto lightEdge = [sidebar](QWidget *button) {
        // The picture is taken from the sidebar and cropped to the button, so the dark panel shows
        // behind whatever the button leaves transparent.
        const QImage image =
            sidebar->grab(QRect(button->mapTo(sidebar, QPoint(0, 0)), button->size())).toImage();
        int light = 0;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                // The band is three pixels deep on each side. A button of 30 by 30, for example,
                // has 900 - 576 = 324 pixels in it.
                const bool edge = x < 3 || y < 3 || x >= image.width() - 3 || y >= image.height() - 3;
                const QColor c = image.pixelColor(x, y);
                if (edge && c.lightness() > 200)
                    ++light;
            }
        return light;
    };
    for (const char *name : {"switchCompany", "logOut"}) {
        SCOPED_TRACE(name);
        // The one shown: a sidebar rebuilt for the theme leaves its old buttons until they are deleted.
        const auto shown = [&]() -> QToolButton * {
            for (auto *b : sidebar->findChildren<QToolButton *>(QString::fromLatin1(name)))
                if (b->isVisible())
                    return b;
            return nullptr;
        };
        ASSERT_TRUE(test::waitUntil([&] { return shown() != nullptr; }));
        QToolButton *button = shown();
        // The focus is moved away first, so that the count taken next is truly the one without
        // focus.
        shell.addSaleButton()->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return !button->hasFocus(); }));
        const int plain = lightEdge(button);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return button->hasFocus(); }));
        const int focused = lightEdge(button);
        // Subtracting the earlier count leaves only the light pixels that the focus added. For a
        // button of 32 by 32 there must be more than 64 of them; a full ring one pixel wide has
        // 124, so a ring passes while a few stray pixels do not.
        EXPECT_GT(focused - plain, button->width() + button->height()) << plain << " then " << focused;
    }
}

} // namespace orvane

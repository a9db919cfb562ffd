/*
 * Drives a real, active shell window with synthetic keys and clicks and checks where the focus
 * lands, which entry is lit and which navigation is asked for. A test calls signIn, which feeds
 * the session, and then open, which builds the shell and waits until its page has the focus. The
 * go action notes the location in gone and puts in a fresh page, while push only notes it in
 * pushed. Keys mostly go to the focused widget, so a step depends on where the one before left the
 * focus. Rebuilds and focus moves may come on a later turn, so tests wait for them and look rows
 * up again afterwards.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "data/repositories/reports_repository.h"
#include "features/auth/session_rig.h"
#include "main/startup/app_pages.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "session/lock_cubit.h"
#include "session/passcode_store.h"
#include "session/report_catalog_cubit.h"
#include "shared/design/app_surface.h"
#include "shell/app_shell.h"
#include "shell/nav_cubit.h"
#include "shell/nav_for.h"
#include "shell/sidebar_cubit.h"
#include "shell/sidebar_row.h"
#include "shell_holders.h"
#include "support/drawn_icon.h"
#include "support/run_task.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

// A page with two fields, standing in for any page of the shell.
QWidget *formPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *first = new QLineEdit(page);
    // The object names are what field() searches by, and the order of the two fields is the Tab
    // order the tests expect.
    first->setObjectName(QStringLiteral("first"));
    auto *second = new QLineEdit(page);
    second->setObjectName(QStringLiteral("second"));
    v->addWidget(first);
    v->addWidget(second);
    v->addStretch();
    return page;
}

// The shell of a signed-in user with the program's keyboard layer installed; navigations replace the page
// as the root view does.
class ShellKeysTest : public testing::Test, protected test::ShellHolders
{
protected:
    // The keyboard layer is in place before open builds a shell, so the shell's shortcuts work
    // from its first key.
    ShellKeysTest() { shortcuts.install(); }
    ~ShellKeysTest() override
    {
        // The shell goes first, while the keyboard layer, nav and the holders of the base class
        // that it was built over still exist. nav is null when a test never called open.
        shell.reset();
        shortcuts.uninstall();
        if (nav)
            nav->close();
    }

    // May be called again while a shell is shown, which replaces the session's user and lets a
    // test provoke a rebuild of the sidebar. An empty fullName keeps the name that userJson
    // supplies.
    void signIn(const QString &role, const QString &firmName = QStringLiteral("Demo Traders"),
                const QString &fullName = QString())
    {
        QJsonObject json =
            test::userJson(QStringLiteral("u1"), QStringLiteral("f1"),
                           role == QLatin1String("master") ? QStringLiteral("owner") : role, firmName);
        if (!fullName.isEmpty())
            json.insert(QStringLiteral("fullName"), fullName);
        AppUser user = AppUser::fromJson(json);
        // The JSON above gives a master the role of owner, and this flag alone makes the
        // difference.
        user.master = role == QLatin1String("master");
        session->add(AuthSignedIn {user});
    }

    // Shows a shell at the location and returns once the size is right and the focus is in the
    // page. The go and push of extra are replaced by the recording ones; its other actions, such
    // as quickSearch, are kept. Another call replaces nav and the shell. It returns void because
    // the ASSERT macros need that.
    void open(const QString &location, QSize size = {1280, 720}, AppShell::Actions extra = {},
              std::shared_ptr<ReportCatalogCubit> reports = nullptr)
    {
        nav = std::make_shared<NavCubit>(location, navSections(appPages()));
        AppShell::Actions actions = std::move(extra);
        // The lambda reads shell when it is called and not when it is made, so it can be set up
        // before the shell exists. Recording comes first, then a new form page takes the place of
        // the old one.
        actions.go = [this](const QString &l) {
            gone << l;
            shell->setPage(formPage(), l);
        };
        actions.push = [this](const QString &l) {
            pushed << l;
        };
        shell = std::make_unique<AppShell>(
            Sidebar::Holders {session, firm, lock, nav, &appPages(), std::move(reports)}, sidebar, nullptr,
            actions);
        shell->setPage(formPage(), location);
        shell->resize(size);
        shell->show();
        // Focus moves only in an active window, so activation is requested and awaited before any
        // test sends a key.
        QApplication::setActiveWindow(shell.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
        ASSERT_TRUE(test::waitUntil([&] { return shell->size() == size; }));
        // The shell hands the focus to the new page on a later turn; a test that moves it first would race
        // it.
        ASSERT_TRUE(test::waitUntil([&] { return focused() && shell->page()->isAncestorOf(focused()); }));
    }

    QWidget *focused() const { return QApplication::focusWidget(); }
    // Searches only the page shown now, so after a navigation the same name gives the field of the
    // new page. The result is null when the page has no such field.
    QLineEdit *field(const char *name) const
    {
        return shell->page()->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Reads the highlight from the row's surface kind instead of its pixels. A missing row counts
    // as not lit.
    static bool lit(const SidebarRow *row)
    {
        return row && AppSurface::of(row) == AppSurface::Kind::sidebarRowOn;
    }

    std::shared_ptr<NavCubit> nav;
    KeyboardShortcuts shortcuts;
    std::unique_ptr<AppShell> shell;
    QStringList gone;
    QStringList pushed;
};

// --- Sidebar ---------------------------------------------------------------------------------------------

TEST_F(ShellKeysTest, EnterOpensEntriesAndAGroupKeepsFocusWhenOpened)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    Sidebar *bar = shell->sidebarColumn();
    // A row is looked up by its key: the location for an entry, and "section:" with the title for
    // a group.
    SidebarRow *parties = bar->row(QStringLiteral("/parties"));
    ASSERT_NE(parties, nullptr);
    parties->setFocus();
    QTest::keyClick(parties, Qt::Key_Return);
    EXPECT_EQ(gone, QStringList {QStringLiteral("/parties")});

    SidebarRow *sale = bar->row(QStringLiteral("section:Sale"));
    ASSERT_NE(sale, nullptr);
    ASSERT_EQ(bar->row(QStringLiteral("/sale-invoices")), nullptr) << "the group starts closed";
    sale->setFocus();
    // Enter on the number pad is a key of its own in Qt, with its own modifier, and has to open a
    // group just as Return opens an entry.
    QTest::keyClick(sale, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(test::waitUntil([&] { return bar->row(QStringLiteral("/sale-invoices")) != nullptr; }));
    // Opening the group makes the rows again, so the head is looked up anew; the focus must be on
    // this new row and not lost with the old one.
    SidebarRow *head = bar->row(QStringLiteral("section:Sale"));
    EXPECT_EQ(focused(), head) << "focus stays on the group it opened";

    // Enter on a leaf of the opened group opens it.
    SidebarRow *invoices = bar->row(QStringLiteral("/sale-invoices"));
    invoices->setFocus();
    QTest::keyClick(invoices, Qt::Key_Return);
    EXPECT_EQ(gone.last(), QStringLiteral("/sale-invoices"));
}

TEST_F(ShellKeysTest, ARebuildLeavesTheFocusInThePageAfterAnEntryOpenedIt)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    Sidebar *bar = shell->sidebarColumn();
    SidebarRow *parties = bar->row(QStringLiteral("/parties"));
    ASSERT_NE(parties, nullptr);
    parties->setFocus();
    QTest::keyClick(parties, Qt::Key_Return);
    // The page took the focus from the entry; then the firm or the session changes and the rows are made
    // again (closing the books does so): the keyboard stays where the user is.
    field("first")->setFocus();
    // The count of builds is noted first. Without waiting for it to rise, the focus check could
    // run before the rebuild and prove nothing.
    const int builds = bar->builds();
    // The same user with another firm name is enough to change what the sidebar shows and so to
    // have it rebuilt.
    signIn(QStringLiteral("owner"), QStringLiteral("Demo Traders 2026-27"));
    ASSERT_TRUE(test::waitUntil([&] { return bar->builds() > builds; }));
    EXPECT_EQ(focused(), field("first"));
}

TEST_F(ShellKeysTest, NavigationMovesTheHighlightWithoutRebuildingOrScrolling)
{
    signIn(QStringLiteral("owner"));
    // The window is only 420 high so that the groups opened below make the list taller than its
    // view and it has to scroll.
    open(QStringLiteral("/"), {1280, 420});
    Sidebar *bar = shell->sidebarColumn();
    for (const QString &group :
         {QStringLiteral("Sale"), QStringLiteral("Purchase & Expense"), QStringLiteral("Settings")})
        nav->toggle(group);
    ASSERT_TRUE(test::waitUntil([&] { return bar->row(QStringLiteral("/settings?tab=theme")) != nullptr; }));
    // Lets the layout finish, so that the range of the scroll bar read next belongs to the full
    // list.
    QCoreApplication::processEvents();
    auto *scroll = bar->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the column must be taller than the window";

    SidebarRow *theme = bar->row(QStringLiteral("/settings?tab=theme"));
    theme->setFocus();
    scroll->ensureWidgetVisible(theme);
    // The offset has to be above zero; at zero a list that jumped back to the top would look the
    // same as one that stayed.
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    const int builds = bar->builds();

    QTest::keyClick(theme, Qt::Key_Return);
    ASSERT_EQ(gone.last(), QStringLiteral("/settings?tab=theme"));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->builds(), builds) << "a navigation does not rebuild the sidebar";
    // The pointers are compared, so this holds only if the row itself survived the navigation and
    // was not replaced by another with the same key.
    EXPECT_EQ(bar->row(QStringLiteral("/settings?tab=theme")), theme);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    // The page opened takes the focus.
    EXPECT_TRUE(test::waitUntil([&] { return focused() && shell->page()->isAncestorOf(focused()); }));
    EXPECT_TRUE(lit(theme));
    // The highlight has left Home, the entry lit at the start, as well as reached the new one.
    EXPECT_FALSE(lit(bar->row(QStringLiteral("/"))));

    // Opening another group rebuilds, and keeps the place and the focused row.
    theme->setFocus();
    nav->toggle(QStringLiteral("Cash & Bank"));
    ASSERT_TRUE(test::waitUntil([&] { return bar->row(QStringLiteral("/bank-accounts")) != nullptr; }));
    SidebarRow *again = bar->row(QStringLiteral("/settings?tab=theme"));
    QCoreApplication::processEvents();
    // The scroll area is found by climbing from the new row. Searching down from the sidebar could
    // still meet an area from before the rebuild.
    scroll = nullptr;
    for (QWidget *w = again; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(focused(), again);
    const auto inView = [&] {
        // The row's rectangle in the viewport's coordinates must lie wholly inside it, so a row
        // half scrolled away does not count as in view.
        const QRect at(again->mapTo(scroll->viewport(), QPoint(0, 0)), again->size());
        return scroll->viewport()->rect().contains(at);
    };
    EXPECT_TRUE(test::waitUntil(inView)) << "the focused row stays in view";
}

TEST_F(ShellKeysTest, HomeAndEndGoToTheFirstAndLastEntryInView)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"), {1280, 420});
    Sidebar *bar = shell->sidebarColumn();
    nav->toggle(QStringLiteral("Settings"));
    ASSERT_TRUE(test::waitUntil([&] { return bar->row(QStringLiteral("/settings?tab=theme")) != nullptr; }));
    QCoreApplication::processEvents();
    auto *scroll = bar->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the column must be taller than the window";
    SidebarRow *parties = bar->row(QStringLiteral("/parties"));
    ASSERT_NE(parties, nullptr);
    parties->setFocus();

    QTest::keyClick(parties, Qt::Key_End);
    auto *last = qobject_cast<SidebarRow *>(focused());
    ASSERT_NE(last, nullptr) << "End leaves the focus on an entry";
    QWidget *list = scroll->widget();
    // No row of the list may lie lower than the one End reached. Positions are taken within the
    // list, so the scroll offset does not matter.
    for (SidebarRow *row : list->findChildren<SidebarRow *>())
        EXPECT_LE(row->mapTo(list, QPoint()).y(), last->mapTo(list, QPoint()).y())
            << row->key().toStdString();
    const QRect at(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(at)) << "the last entry is scrolled into view";

    QTest::keyClick(last, Qt::Key_Home);
    // Home goes to the first entry and also brings the list back to its very top.
    EXPECT_EQ(focused(), bar->row(QStringLiteral("/")));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

// A group opened at the foot of a short column shows its rows, and the arrows never move the focus out of
// sight.
TEST_F(ShellKeysTest, AGroupOpenedFromTheKeyboardAndItsRowsComeIntoView)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"), {1280, 420});
    Sidebar *bar = shell->sidebarColumn();
    // Opening Sale first lengthens the list, so that Settings stands near the foot of the short
    // column and its rows would open out of sight.
    nav->toggle(QStringLiteral("Sale"));
    ASSERT_TRUE(test::waitUntil([&] { return bar->row(QStringLiteral("/sale-invoices")) != nullptr; }));
    QCoreApplication::processEvents();
    SidebarRow *settings = bar->row(QStringLiteral("section:Settings"));
    ASSERT_NE(settings, nullptr);
    settings->setFocus();
    QTest::keyClick(settings, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return bar->row(QStringLiteral("/settings?tab=theme")) != nullptr; }));
    // The head is taken from the focus and not from the earlier pointer, since opening the group
    // has rebuilt the rows.
    auto *head = qobject_cast<SidebarRow *>(focused());
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->key(), QStringLiteral("section:Settings"));
    QScrollArea *scroll = nullptr;
    for (QWidget *w = head; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(scroll, nullptr);
    const auto inView = [&](const QWidget *row) {
        const QRect at(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
        return scroll->viewport()->rect().contains(at);
    };
    QWidget *list = scroll->widget();
    const int headY = head->mapTo(list, QPoint()).y();
    // The group's first row is found by position: the nearest one below the head. With the head at
    // 400 and rows at 432 and 464, the one at 432 is taken, in whatever order the children are
    // listed.
    SidebarRow *firstChild = nullptr;
    for (SidebarRow *row : list->findChildren<SidebarRow *>()) {
        const int y = row->mapTo(list, QPoint()).y();
        if (y > headY && (!firstChild || y < firstChild->mapTo(list, QPoint()).y()))
            firstChild = row;
    }
    ASSERT_NE(firstChild, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return inView(head) && inView(firstChild); }))
        << "the opened group's rows are shown under it";

    // Each step is checked right after the key, without waiting, so the list must scroll within
    // the same key press that moves the focus.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(focused(), Qt::Key_Down);
        auto *row = qobject_cast<SidebarRow *>(focused());
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(inView(row)) << row->key().toStdString();
    }
}

// The sidebar's list of entries is one stop of the Tab chain, as any list: Tab passes it in one press and the
// arrows walk its entries.
TEST_F(ShellKeysTest, TheSidebarListIsOneTabStopWalkedWithTheArrows)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    // Gives the row only when it sits in a scroll area inside the sidebar. The footer has rows of
    // the same class outside that area, and those must not count as entries of the list.
    const auto listRow = [&](QWidget *w) -> SidebarRow * {
        auto *row = qobject_cast<SidebarRow *>(w);
        for (QWidget *p = row; p; p = p->parentWidget()) {
            if (qobject_cast<QScrollArea *>(p))
                return shell->sidebarColumn()->isAncestorOf(p) ? row : nullptr;
        }
        return nullptr;
    };
    field("first")->setFocus();
    QSet<SidebarRow *> visited;
    SidebarRow *stop = nullptr;
    // The limit of 80 presses ends the walk if Tab never returns to the first field, and the
    // ASSERT after the loop then reports it.
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        if (focused() == field("first"))
            break;
        if (SidebarRow *row = listRow(focused())) {
            visited.insert(row);
            stop = row;
        }
    }
    ASSERT_EQ(focused(), field("first")) << "Tab comes round to the page again";
    ASSERT_NE(stop, nullptr);
    // A set is used, so its size is the number of different entries that took the focus during one
    // round.
    EXPECT_EQ(visited.size(), 1) << "entries passed with Tab";

    stop->setFocus();
    QTest::keyClick(stop, Qt::Key_Down);
    SidebarRow *below = listRow(focused());
    ASSERT_NE(below, nullptr);
    EXPECT_NE(below, stop);
    // Comparing screen positions shows that Down went to an entry further down and not merely to a
    // different one.
    EXPECT_GT(below->mapToGlobal(QPoint()).y(), stop->mapToGlobal(QPoint()).y());
    QTest::keyClick(below, Qt::Key_Up);
    EXPECT_EQ(focused(), stop);
    // The entry the arrows reached is where Tab comes back to.
    QTest::keyClick(stop, Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(listRow(focused()), nullptr) << "Tab leaves the list at once";
    // Tab with Shift held arrives as Key_Backtab together with the Shift modifier, so both are
    // sent.
    QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), below);
}

// The entry the arrows move to is the list's stop in the Tab chain, between the app bar and the footer, also
// after a group was opened from the keyboard (the rows made again) and an entry of it opened a page.
TEST_F(ShellKeysTest, TheEntryTheArrowsReachStaysBetweenTheAppBarAndTheFooter)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    Sidebar *bar = shell->sidebarColumn();
    // Waits until the row exists and is also visible; during a rebuild a row may be there before
    // it is shown.
    const auto shown = [&](const char *key) {
        return test::waitUntil([&] {
            SidebarRow *row = bar->row(QString::fromLatin1(key));
            return row && row->isVisible();
        });
    };
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(focused(), key);
    };
    bar->row(QStringLiteral("section:Settings"))->setFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(shown("/settings?tab=general"));
    // Down from the head of the group must reach its first entry, which is one of the rows made by
    // the rebuild.
    press(Qt::Key_Down);
    ASSERT_EQ(focused(), bar->row(QStringLiteral("/settings?tab=general")));
    press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return field("first")->isVisible(); }));
    // Round the window once from the page.
    field("first")->setFocus();
    // This round fixes the Tab chain as it stands with the settings entry as the list's stop,
    // before the arrows choose another.
    for (int i = 0; i < 60; ++i) {
        press(Qt::Key_Tab);
        if (focused() == field("first"))
            break;
    }
    ASSERT_EQ(focused(), field("first"));
    bar->row(QStringLiteral("/settings?tab=general"))->setFocus();
    // Home makes the first entry the new stop. Its place in the chain is what the two walks below
    // examine.
    press(Qt::Key_Home);
    ASSERT_EQ(focused(), bar->row(QStringLiteral("/")));
    press(Qt::Key_Return);
    ASSERT_EQ(gone.last(), QStringLiteral("/"));
    ASSERT_TRUE(test::waitUntil([&] { return field("first")->isVisible(); }));

    // 1 page, 2 app bar, 3 the list of entries, 4 the footer under it.
    const auto partOf = [&](QWidget *w) {
        if (shell->page()->isAncestorOf(w))
            return 1;
        if (shell->appBar()->isAncestorOf(w))
            return 2;
        if (!bar->isAncestorOf(w))
            return 0;
        // The climb begins inside the sidebar, so it always ends at bar. Meeting a scroll area on
        // the way means the list; meeting none means the footer.
        for (QWidget *p = w; p != bar; p = p->parentWidget()) {
            if (qobject_cast<QScrollArea *>(p))
                return 3;
        }
        return 4;
    };
    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        field("first")->setFocus();
        // The walk starts with the part of the first field, which is 1. A good round reads for
        // example 1 1 2 2 3 4 4.
        QList<int> walk {partOf(focused())};
        QStringList names;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(focused(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            if (focused() == field("first"))
                break;
            walk << partOf(focused());
        }
        // Backwards the parts arrive the other way round, for example 1 4 4 3 2 1. Reversing all
        // but the first gives 1 1 2 3 4 4, so one check for ascending order serves both
        // directions.
        if (key == Qt::Key_Backtab)
            std::reverse(walk.begin() + 1, walk.end()); // the first field, then back from the last stop
        for (int part : walk)
            names << QString::number(part);
        ASSERT_EQ(focused(), field("first"))
            << "Tab comes round to the page again: " << qPrintable(names.join(u' '));
        // A stop outside the parts counts as 0. As the walk begins with 1, such a stop breaks the
        // order and fails here too.
        EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end())) << qPrintable(names.join(u' '));
        EXPECT_EQ(walk.count(3), 1) << qPrintable(names.join(u' '));
        EXPECT_TRUE(walk.contains(4)) << qPrintable(names.join(u' '));
    }
}

// A field that hands its focus to a box inside it (a date field) is reached in its place on the page: Tab
// round the window comes back to the fields above it.
TEST_F(ShellKeysTest, AFieldThatHandsItsFocusInsideIsReachedInItsPlace)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    auto *page = formPage();
    auto *date = new QWidget(page);
    auto *caption = new QLabel(QStringLiteral("Date"), date);
    auto *box = new QLineEdit(date);
    box->setObjectName(QStringLiteral("dateBox"));
    auto *v = new QVBoxLayout(date);
    v->addWidget(caption);
    v->addWidget(box);
    // Focus given to the outer widget goes on to the box, so the box is the one that should appear
    // in the walk.
    date->setFocusProxy(box);
    // Index 2 places it after the two fields and before the stretch, so it has to follow "second"
    // in the Tab order.
    static_cast<QVBoxLayout *>(page->layout())->insertWidget(2, date);
    shell->setPage(page, QStringLiteral("/parties"));
    ASSERT_TRUE(test::waitUntil([&] { return box->isVisible(); }));

    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        field("first")->setFocus();
        QStringList walk;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(focused(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            if (focused() == field("first"))
                break;
            // Stops in the app bar and the sidebar are passed over; only those of the page are
            // compared. The first field is not in the list, because reaching it ends the round.
            if (page->isAncestorOf(focused()))
                walk << focused()->objectName();
        }
        ASSERT_EQ(focused(), field("first"))
            << "Tab comes round to the page again: " << qPrintable(walk.join(u' '));
        QStringList inOrder {QStringLiteral("second"), QStringLiteral("dateBox")};
        // Shift and Tab meets the same two stops in the opposite order.
        if (key == Qt::Key_Backtab)
            std::reverse(inOrder.begin(), inOrder.end());
        EXPECT_EQ(walk, inOrder);
    }
}

TEST_F(ShellKeysTest, ARebuildOfTheSidebarLeavesAFocusElsewhereAlone)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    Sidebar *bar = shell->sidebarColumn();
    bar->row(QStringLiteral("/parties"))->setFocus();
    shell->addSaleButton()->setFocus(); // the sidebar still remembers Parties as its last focused row
    const int builds = bar->builds();
    nav->toggle(QStringLiteral("Sale")); // a save that renames the firm rebuilds the same way
    ASSERT_TRUE(test::waitUntil([&] { return bar->builds() > builds; }));
    // Gives work queued by the rebuild its chance to run, so that a late return of the focus to
    // the remembered row would be caught.
    QCoreApplication::processEvents();
    EXPECT_EQ(focused(), shell->addSaleButton());
}

TEST_F(ShellKeysTest, ALongFirmNameEndsInAnEllipsisTheUserAndRoleAreShownWholeAndNothingScrollsSideways)
{
    const QString name = QStringLiteral("Venkataramanan Subramaniam Iyer");
    // Every role, in the column of a wide window and in the drawer of the smallest one.
    const struct
    {
        const char *role, *label;
    } roles[] = {{"owner", "Owner"}, {"accountant", "Accountant"}, {"salesman", "Salesman"}};
    // Each role is tried twice, and each pass signs in and opens a new shell. SCOPED_TRACE names
    // the pass in a failure message.
    for (const auto &r : roles) {
        for (const bool smallest : {false, true}) {
            SCOPED_TRACE(std::string(r.role) + (smallest ? " in the drawer" : " in the column"));
            signIn(QString::fromLatin1(r.role),
                   QStringLiteral("Sri Venkateswara Wholesale Textiles and Garments"), name);
            open(QStringLiteral("/"));
            Sidebar *bar = shell->sidebarColumn();
            if (smallest) {
                // At its smallest size the shell has no sidebar column, so the drawer is opened
                // and checked in its place.
                shell->resize(shell->minimumSizeHint());
                ASSERT_TRUE(test::waitUntil([&] { return shell->drawerButton()->isVisible(); }));
                shell->drawerButton()->click();
                bar = shell->drawer();
                QCoreApplication::processEvents();
            }
            SidebarRow *footer = bar->row(QStringLiteral("/company"));
            ASSERT_NE(footer, nullptr);
            ASSERT_TRUE(footer->isVisible());
            // The first line is the firm's name and the rest belong to the user. If the name wraps
            // as "Venkataramanan Subramaniam" and "Iyer · Owner", joining those lines with a space
            // gives the full text back.
            const QStringList shown = footer->text().split(QLatin1Char('\n'));
            ASSERT_GE(shown.size(), 2);
            EXPECT_TRUE(shown.at(0).endsWith(QChar(0x2026))) << qPrintable(shown.at(0));
            EXPECT_TRUE(shown.at(0).startsWith(QStringLiteral("Sri Ven")));
            // The user's long name and the role after it are read whole, over as many lines as they need.
            EXPECT_EQ(shown.mid(1).join(QLatin1Char(' ')), name + QStringLiteral(" · ") + QString::fromLatin1(r.label))
                << qPrintable(footer->text());
            // Every line has room in height too.
            EXPECT_GE(footer->height(), int(shown.size()) * footer->fontMetrics().lineSpacing() + 12)
                << footer->height();
            // The measured width of each line must fit the row, since text that is too wide would
            // be cut without changing what text() returns.
            for (const QString &line : shown)
                EXPECT_LE(footer->fontMetrics().horizontalAdvance(line), footer->width());
            EXPECT_TRUE(
                footer->toolTip().contains(name + QStringLiteral(" · ") + QString::fromLatin1(r.label)));

            auto *scroll = bar->findChild<QScrollArea *>();
            ASSERT_NE(scroll, nullptr);
            // The policy only hides the horizontal bar. The comparison of widths after it makes
            // sure that nothing is hidden beyond the edge.
            EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        }
    }
}

// One row of the highlight table: a role, the location opened and the key of the one entry that
// must be lit for it.
struct HighlightCase
{
    const char *name;
    const char *role;
    const char *location;
    const char *entry;
};

void PrintTo(const HighlightCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// beside the one that ShellKeysTest already has.
class SidebarHighlightTest : public ShellKeysTest, public testing::WithParamInterface<HighlightCase>
{ };

TEST_P(SidebarHighlightTest, OneEntryAtATime)
{
    const HighlightCase &c = GetParam();
    signIn(QString::fromLatin1(c.role));
    open(QString::fromLatin1(c.location));
    Sidebar *bar = shell->sidebarColumn();
    EXPECT_EQ(bar->activeEntry(), QString::fromLatin1(c.entry));
    int litRows = 0;
    // Every row under the sidebar is counted, the footer's included, so a second lit row anywhere
    // fails the test.
    for (auto *row : bar->findChildren<SidebarRow *>())
        litRows += lit(row) ? 1 : 0;
    EXPECT_EQ(litRows, 1);
    EXPECT_TRUE(lit(bar->row(QString::fromLatin1(c.entry))));
}

// The cases cover both pages of the master, a location with a query, and /company, whose entry is
// the row in the footer and not one in the list.
INSTANTIATE_TEST_SUITE_P(
    Table, SidebarHighlightTest,
    testing::Values(HighlightCase {"master_audit_log", "master", "/platform-audit", "/platform-audit"},
                    HighlightCase {"master_businesses", "master", "/platform", "/platform"},
                    HighlightCase {"company_lights_the_footer", "owner", "/company", "/company"},
                    HighlightCase {"home", "owner", "/", "/"},
                    HighlightCase {"parties_with_query", "owner", "/parties?open=p1", "/parties"}),
    [](const testing::TestParamInfo<HighlightCase> &info) { return std::string(info.param.name); });

TEST_F(ShellKeysTest, TheMasterIsNotOfferedASwitchOfCompany)
{
    signIn(QStringLiteral("master"));
    open(QStringLiteral("/platform"));
    EXPECT_EQ(shell->sidebarColumn()->findChild<QToolButton *>(QStringLiteral("switchCompany")), nullptr);
    EXPECT_NE(shell->sidebarColumn()->findChild<QToolButton *>(QStringLiteral("logOut")), nullptr);
    // The master's shell is taken down before the owner signs in, so the second half looks at a
    // shell made for the owner from the start.
    shell.reset();
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    EXPECT_NE(shell->sidebarColumn()->findChild<QToolButton *>(QStringLiteral("switchCompany")), nullptr);
}

// --- Shell: Tab order, the App scope, search -----------------------------------------------------------

TEST_F(ShellKeysTest, TabWalksThePageThenTheAppBarThenTheSidebar)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    field("first")->setFocus();
    ASSERT_EQ(focused(), field("first"));
    // Numbers the three parts in the order Tab should pass them, and gives 0 for a widget in none
    // of them.
    const auto partOf = [&](QWidget *w) {
        if (shell->page()->isAncestorOf(w))
            return 1;
        if (shell->appBar()->isAncestorOf(w))
            return 2;
        if (shell->sidebarColumn()->isAncestorOf(w))
            return 3;
        return 0;
    };
    QList<int> walk {partOf(focused())};
    // Sixty presses are the upper limit, so a chain that does not come back to the first field
    // ends in a failed ASSERT and not in an endless loop.
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        if (focused() == field("first"))
            break;
        walk << partOf(focused());
    }
    ASSERT_EQ(focused(), field("first")) << "Tab comes round to the page again";
    EXPECT_FALSE(walk.contains(0)) << "no stop outside the three parts";
    QStringList names;
    for (int part : walk)
        names << QString::number(part);
    // Ascending order means that each part is finished before the next begins and none is entered
    // twice. The two checks after it make sure the app bar and the sidebar were reached at all.
    EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end())) << qPrintable(names.join(u' '));
    EXPECT_TRUE(walk.contains(2)) << qPrintable(names.join(u' '));
    EXPECT_TRUE(walk.contains(3)) << qPrintable(names.join(u' '));
}

// The arrow keys on a page's buttons move within the page or nowhere: never out of it into the sidebar,
// whose Log out would take the Enter that follows.
TEST_F(ShellKeysTest, TheArrowsOnAPagesButtonsNeverLeaveThePage)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/sale-invoices"));
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    auto *exportButton = new QToolButton(page);
    exportButton->setText(QStringLiteral("Export"));
    // This button opens a menu when pressed. It stands for the kind of toolbar button a page may
    // hold, beside a plain push button and a text field.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setMenu(new QMenu(exportButton));
    // By default a QToolButton takes the focus from Tab but not from a click; this gives it both.
    exportButton->setFocusPolicy(Qt::StrongFocus);
    auto *add = new QPushButton(QStringLiteral("Add"), page);
    auto *search = new QLineEdit(page);
    row->addWidget(exportButton);
    row->addWidget(add);
    row->addWidget(search);
    shell->setPage(page, QStringLiteral("/sale-invoices"));
    ASSERT_TRUE(test::waitUntil([&] { return focused() && shell->page()->isAncestorOf(focused()); }));
    for (QWidget *button : {static_cast<QWidget *>(exportButton), static_cast<QWidget *>(add)}) {
        for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_Right}) {
            SCOPED_TRACE(button->metaObject()->className() + std::string(" key ") + std::to_string(key));
            // An arrow may have moved the focus to a neighbour, so every key starts again from the
            // button under test.
            button->setFocus();
            ASSERT_EQ(focused(), button);
            QTest::keyClick(button, key);
            // The arrow may stay put or go to another widget of the page; only a focus outside the
            // page, or none at all, is a failure.
            EXPECT_TRUE(focused() && shell->page()->isAncestorOf(focused()))
                << "the focus went to " << (focused() ? focused()->metaObject()->className() : "none") << " "
                << (focused() ? focused()->accessibleName().toStdString() + focused()->toolTip().toStdString()
                              : "");
        }
    }
}

TEST_F(ShellKeysTest, TheAppScopeEnclosesTheShellAndAnswersQuickSearch)
{
    signIn(QStringLiteral("owner"));
    int searches = 0;
    AppShell::Actions actions;
    actions.quickSearch = [&searches] {
        ++searches;
    };
    open(QStringLiteral("/"), {1280, 720}, actions);
    KeyboardScope *app = shell->keyboardScope();
    EXPECT_TRUE(KeyboardScope::mounted().contains(app));
    for (QWidget *inside :
         {static_cast<QWidget *>(field("first")), shell->appBar(),
          static_cast<QWidget *>(shell->sidebarColumn()), static_cast<QWidget *>(shell->drawer())})
        EXPECT_TRUE(app->isAncestorOf(inside));
    field("first")->setFocus();
    // The first active scope is the shell's own, because this form page brings none. Taking it
    // with value(0) gives null for an empty list, so the comparison fails without reading past the
    // end.
    EXPECT_EQ(activeKeyboardScopes().value(0), app);
    QTest::keyClick(field("first"), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(searches, 1);
    // The same shortcut is pressed from the sidebar, since the scope encloses it as well as the
    // page.
    shell->sidebarColumn()->row(QStringLiteral("/"))->setFocus();
    QTest::keyClick(focused(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(searches, 2);
}

TEST_F(ShellKeysTest, WithoutQuickSearchTheControlSaysItIsNotAvailable)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    auto *search = qobject_cast<QPushButton *>(shell->searchControl());
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(search->isEnabled());
    EXPECT_EQ(search->toolTip(), QStringLiteral("Quick search is not available yet"));
    // The hint with the shortcut must not be shown while the shortcut does nothing, and the scope
    // must not claim to answer the command either.
    for (auto *label : search->findChildren<QLabel *>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(QStringLiteral("Ctrl")));
    EXPECT_FALSE(shell->keyboardScope()->answers(AppCommand::quickSearch));
}

// --- Shell: where the focus goes with a new page, page commands from beside the page -------------------

TEST_F(ShellKeysTest, TheFocusStartsOnThePageAndFollowsAPageThatReplacesItself)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    // A new shell puts the focus on its page's first stop, not on its own scope where nothing shows it.
    EXPECT_TRUE(test::waitUntil([&] { return focused() == field("first"); }))
        << (focused() ? qPrintable(focused()->objectName()) : "none");

    // A page that goes elsewhere from inside itself hands the focus to the new page...
    field("second")->setFocus();
    QLineEdit *old = field("second");
    // The focus is inside the page being replaced, so the new page should receive it.
    shell->setPage(formPage(), QStringLiteral("/parties"));
    EXPECT_TRUE(test::waitUntil([&] { return focused() == field("first") && field("first") != old; }));

    // A page still loading gets the focus once its content arrives.
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    shell->setPage(loading, QStringLiteral("/items"));
    // The shell has looked for a stop on it twice and found none.
    auto *focusWait = shell->findChild<QTimer *>(QStringLiteral("pageFocusWait"));
    ASSERT_NE(focusWait, nullptr);
    // The spy counts the rounds of the shell's waiting timer. Two of them show that the shell goes
    // on looking after an empty first try.
    QSignalSpy looked(focusWait, &QTimer::timeout);
    ASSERT_TRUE(test::waitUntil([&] { return looked.size() >= 2; }));
    auto *card = new QPushButton(QStringLiteral("Total Receivable"));
    // Adding the button to the layout also makes it a child of the page, which gives the page its
    // first stop for the focus.
    loadingLayout->addWidget(card);
    EXPECT_TRUE(test::waitUntil([&] { return focused() == card; }));

    // ...while a focus in the app bar stays where the user is.
    QWidget *stay = shell->addSaleButton();
    stay->setFocus();
    shell->setPage(formPage(), QStringLiteral("/items"));
    // The check is for something that must not happen, so queued work is run first to give a late
    // move of the focus its chance.
    ASSERT_TRUE(test::waitForQueuedWork());
    EXPECT_EQ(focused(), stay);
}

// A page opened from the sidebar with the keyboard takes the focus, so what is typed next is the page's: not
// a Space that presses another sidebar entry.
TEST_F(ShellKeysTest, APageOpenedFromTheSidebarByKeysTakesTheFocus)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    SidebarRow *items = shell->sidebarColumn()->row(QStringLiteral("/items"));
    ASSERT_NE(items, nullptr);
    items->setFocus();
    QTest::keyClick(items, Qt::Key_Return);
    ASSERT_EQ(gone, QStringList {QStringLiteral("/items")});
    ASSERT_TRUE(test::waitUntil([&] { return focused() == field("first"); }))
        << (focused() ? qPrintable(focused()->objectName()) : "none");
    // The space is the point of this text: with the focus still on a sidebar entry it would press
    // that entry, so it must arrive in the field.
    QTest::keyClicks(focused(), QStringLiteral("a b"));
    EXPECT_EQ(field("first")->text(), QStringLiteral("a b"));
    EXPECT_EQ(gone, QStringList {QStringLiteral("/items")}) << "nothing else opened";
}

TEST_F(ShellKeysTest, PageCommandsReachThePageFromTheSidebarAndTheAppBar)
{
    signIn(QStringLiteral("owner"));
    open(QStringLiteral("/"));
    QStringList ran;
    // The form is wrapped in a scope of its own whose handlers only note what ran, so the list
    // shows which commands reached the page from outside it.
    auto *page = new KeyboardScope(QStringLiteral("Parties"), {}, formPage());
    page->setHandler(AppCommand::newRecord, [&ran] { ran << QStringLiteral("new"); });
    page->setHandler(AppCommand::save, [&ran] { ran << QStringLiteral("save"); });
    page->setHandler(AppCommand::cancel, [&ran] { ran << QStringLiteral("cancel"); });
    shell->setPage(page, QStringLiteral("/parties"));
    ASSERT_TRUE(test::waitUntil([&] { return page->isVisible(); }));

    shell->sidebarColumn()->row(QStringLiteral("/parties"))->setFocus();
    QTest::keyClick(focused(), Qt::Key_N, Qt::ControlModifier);
    // A cancel handler is set on the page, so its absence from the list shows that Escape was not
    // passed on, while Ctrl+N and Ctrl+S were.
    QTest::keyClick(focused(), Qt::Key_Escape);
    shell->addSaleButton()->setFocus();
    QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ran, (QStringList {QStringLiteral("new"), QStringLiteral("save")}))
        << "Escape beside the page does not cancel it";
}

// The collapsed sidebar's buttons show which of them has the focus, the one of the page shown as well as the
// others: a keyboard user walking the rail sees where Enter will go.
TEST_F(ShellKeysTest, TheRailShowsWhichButtonHasTheFocus)
{
    test::ProgramLook look;
    signIn(QStringLiteral("owner"));
    // Collapsed before open, so the shell is built with the rail from the beginning.
    test::runTask(sidebar->toggle());
    ASSERT_TRUE(sidebar->state()) << "the sidebar is collapsed to its rail";
    open(QStringLiteral("/parties"));
    QToolButton *plain = nullptr;
    QToolButton *current = nullptr;
    // Rail buttons are recognised by their sidebarIcon property. The one whose surface is
    // sidebarRailOn belongs to the page shown, and the first other visible one serves as the plain
    // example.
    for (QToolButton *b : shell->sidebarColumn()->findChildren<QToolButton *>()) {
        if (!b->isVisible() || !b->property("sidebarIcon").isValid())
            continue;
        if (AppSurface::of(b) == AppSurface::Kind::sidebarRailOn)
            current = b;
        else if (!plain)
            plain = b;
    }
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(current, nullptr);
    for (QToolButton *b : {plain, current}) {
        // The picture without the focus is kept and compared with the one taken after it. Any
        // difference in pixels passes, as the test does not prescribe how the focus is drawn.
        const QImage unfocused = b->grab().toImage();
        b->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return b->hasFocus(); }));
        EXPECT_TRUE(b->grab().toImage() != unfocused)
            << qPrintable(b->toolTip()) << " looks the same with the focus";
        // The focus goes back to the page so that the next button is also pictured without it
        // first.
        field("first")->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return !b->hasFocus(); }));
    }
}

// The rail is walked with the arrows as the expanded list is: Up and Down go from button to button, Home
// and End to the first and the last.
TEST_F(ShellKeysTest, TheRailIsWalkedWithTheArrows)
{
    signIn(QStringLiteral("owner"));
    test::runTask(sidebar->toggle());
    open(QStringLiteral("/"));
    QList<QToolButton *> rail;
    for (QToolButton *b : shell->sidebarColumn()->findChildren<QToolButton *>()) {
        if (b->isVisible() && b->property("sidebarIcon").isValid())
            rail << b;
    }
    // The children come in the order of the widget tree, so they are sorted by their height on the
    // screen to match what the arrows should follow.
    std::sort(rail.begin(), rail.end(), [](QToolButton *a, QToolButton *b) {
        return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
    });
    // The steps below reach index 2, so at least three buttons are needed.
    ASSERT_GE(rail.size(), 3);
    rail.first()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return rail.first()->hasFocus(); }));
    // Each step gives a key and the index expected after it, continuing from the step before: from
    // 0 to 1, 2, 1 and the last. Down on the last and Up on the first stay where they are, so the
    // rail does not wrap round.
    const struct
    {
        Qt::Key key;
        qsizetype at;
    } steps[] = {{Qt::Key_Down, 1},
                 {Qt::Key_Down, 2},
                 {Qt::Key_Up, 1},
                 {Qt::Key_End, rail.size() - 1},
                 {Qt::Key_Down, rail.size() - 1},
                 {Qt::Key_Home, 0},
                 {Qt::Key_Up, 0}};
    for (const auto &step : steps) {
        QTest::keyClick(focused(), step.key);
        EXPECT_EQ(focused(), rail.at(step.at))
            << "after key " << step.key << ", on "
            << qPrintable(focused() ? focused()->accessibleName() : QString());
    }
}

// The rail's menu of a section with groups (the report groups of "Reports") marks the group of the report
// shown, not the entry that stands at the report's place among all the leaves.
TEST_F(ShellKeysTest, TheRailMenuMarksTheGroupOfTheReportShown)
{
    signIn(QStringLiteral("owner"));
    const auto def = [](const char *id, const char *title, const char *group) {
        return QJsonObject {{QStringLiteral("id"), QString::fromLatin1(id)},
                            {QStringLiteral("title"), QString::fromLatin1(title)},
                            {QStringLiteral("group"), QString::fromLatin1(group)},
                            {QStringLiteral("params"), QJsonArray {}}};
    };
    // The answer must be registered before the catalogue is loaded, since loading asks the service
    // for /reports.
    rig.service.on("GET", QStringLiteral("/reports"),
                   test::FakeAnswer::json(QJsonArray {def("s1", "Sales by Party", "Sales"),
                                                      def("s2", "Daily Sales", "Sales"),
                                                      def("p1", "Party Statement", "Parties")}));
    ReportsRepository repository(*rig.client);
    auto catalog = std::make_shared<ReportCatalogCubit>(repository);
    test::runTask(catalog->load());
    ASSERT_EQ(catalog->state().reports.size(), 3);
    test::runTask(sidebar->toggle());
    open(QStringLiteral("/reports/s2"), {1280, 720}, {}, catalog);
    QToolButton *reports = nullptr;
    for (QToolButton *b : shell->sidebarColumn()->findChildren<QToolButton *>()) {
        // The button keeps the locations it stands for in sidebarPaths, so the Reports button is
        // the visible one that lists this report.
        if (b->isVisible()
            && b->property("sidebarPaths").toStringList().contains(QStringLiteral("/reports/s2")))
            reports = b;
    }
    ASSERT_NE(reports, nullptr);
    ASSERT_NE(reports->menu(), nullptr);
    const auto boldIn = [](QMenu *menu) {
        // The signal is sent by hand because the menu is never opened on the screen, and whatever
        // it updates just before showing has to run for the bold entry to be right.
        Q_EMIT menu->aboutToShow();
        QStringList bold;
        for (QAction *a : menu->actions()) {
            if (a->font().bold())
                bold << a->text();
        }
        return bold;
    };
    // The example is chosen to tell the two apart: s2 is at index 1 among all the leaves, but at
    // index 1 among the groups stands Parties. Only Sales, the group that holds s2, may be bold.
    const QStringList top = boldIn(reports->menu());
    ASSERT_EQ(top.size(), 1) << qPrintable(top.join(u", "));
    EXPECT_TRUE(top.first().contains(QStringLiteral("Sales"))) << qPrintable(top.first());
    QMenu *sales = nullptr;
    for (QAction *a : reports->menu()->actions()) {
        if (a->menu() && a->text().contains(QStringLiteral("Sales")))
            sales = a->menu();
    }
    ASSERT_NE(sales, nullptr);
    // Inside the group's own menu the mark belongs to the report itself.
    const QStringList inner = boldIn(sales);
    ASSERT_EQ(inner.size(), 1) << qPrintable(inner.join(u", "));
    EXPECT_TRUE(inner.first().contains(QStringLiteral("Daily Sales"))) << qPrintable(inner.first());
    // The shell still holds the catalogue, which was built over the repository local to this test.
    // It is taken down here because the fixture's destructor runs only after the repository is
    // gone.
    shell.reset();
}

// --- Narrow window: the drawer ---------------------------------------------------------------------------

TEST_F(ShellKeysTest, TheDrawerClosesWithEscapeOrAClickOutsideAndLeavesItsButtonFree)
{
    signIn(QStringLiteral("owner"));
    // At a width of 800 the sidebar column is not shown, so the button for the drawer is.
    open(QStringLiteral("/"), {800, 600});
    QToolButton *toggle = shell->drawerButton();
    ASSERT_TRUE(toggle->isVisible());
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(shell->drawerOpen());
    // Both rectangles are brought into the shell's coordinates before they are compared. The open
    // drawer must not cover its button, or a second click could not close it.
    const QRect drawer(shell->drawer()->mapTo(shell.get(), QPoint(0, 0)), shell->drawer()->size());
    const QRect button(toggle->mapTo(shell.get(), QPoint(0, 0)), toggle->size());
    EXPECT_FALSE(drawer.intersects(button));
    EXPECT_TRUE(shell->drawer()->isAncestorOf(focused())) << "the drawer takes focus";

    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_FALSE(shell->drawerOpen());
    // Escape gives the focus back to the button that opened the drawer, so the next Space can open
    // it again.
    EXPECT_EQ(focused(), toggle);

    // A click on the page closes it and does nothing else; the button toggles it.
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(shell->drawerOpen());
    QLineEdit *second = field("second");
    // The press goes where the window's hit test sends it, as a real click would.
    const QPoint at = second->mapTo(shell.get(), second->rect().center());
    QWidget *hit = shell->childAt(at);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(shell.get(), at));
    EXPECT_FALSE(shell->drawerOpen());
    // The click lands at the centre of the second field, yet the field must not take the focus:
    // the press is used up by closing the drawer.
    EXPECT_NE(focused(), second);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(shell->drawerOpen());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(shell->drawerOpen());

    // A navigation from the drawer closes it first.
    QTest::keyClick(toggle, Qt::Key_Space);
    // The drawer has rows of its own, so the entry is looked up there and not in the sidebar
    // column.
    SidebarRow *parties = shell->drawer()->row(QStringLiteral("/parties"));
    parties->setFocus();
    QTest::keyClick(parties, Qt::Key_Return);
    EXPECT_FALSE(shell->drawerOpen());
    // The navigation still goes through after the drawer has closed, so closing must not swallow
    // the key that opened the entry.
    EXPECT_EQ(gone.last(), QStringLiteral("/parties"));
}

} // namespace
} // namespace orvane

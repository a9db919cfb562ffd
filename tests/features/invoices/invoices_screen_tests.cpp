/*
 * Drives the invoice list screen as a user would, with keys, clicks and row actions, against the
 * fake service. A test sets up the service's answers, opens the screen for one kind of document,
 * waits for the load and then acts. Navigation and neighbouring dialogs are replaced by callbacks
 * that write to one list, so a test reads there what the screen wanted to open. Deletes do go
 * through the repository and are checked by the requests that reach the service. The window width
 * decides between the table and the narrow rows.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/routing/location.h"
#include "features/invoices/invoices_screen.h"
#include "invoices_backend.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/table_export.h"
#include "shared/table_rows_model.h"
#include "support/program_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;
using test::InvoicesBackend;

// Dialogs are looked up among the top-level widgets, and hidden ones are passed over, since a
// closed dialog can exist for a while before it is deleted. Gives null when none is shown, which
// tests also use to see that a dialog has gone.
QDialog *shownDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    }
    return nullptr;
}

// Collects labels at any depth, hidden ones too, so a text in the result exists under root but
// need not be visible. The root must not be null.
QStringList labelsIn(const QWidget *root)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>())
        out << label->text();
    return out;
}

// One kind's list on a window of the given width, recording where it navigates.
class InvoicesScreenTest : public testing::Test
{
protected:
    // Call it after the service's answers are set up and before wait. The default width of 1300
    // gives the table; the one test of the narrow rows passes 700. The window is the screen's
    // parent and deletes it.
    InvoicesScreen *open(const QString &type, int width = 1300)
    {
        window.resize(width, 800);
        InvoicesScreen::Services services;
        services.invoices = &backend.invoices;
        services.bus = &backend.bus;
        services.dialogs = &backend.dialogs;
        services.firmName = [] {
            return u"Firm"_s;
        };
        // E-invoices are off, so the menus opened in these tests have no entry for them.
        services.einvoiceEnabled = [] {
            return false;
        };
        services.go = [this](const QString &location) {
            visited << location;
        };
        // Written as "link:a" for linking payments to document "a" and "other:a" for the remaining
        // actions handed to a neighbour, in the same list as the visited paths.
        services.neighbour = [this](QWidget *, InvoiceAction action, const InvoiceSummary &doc) {
            visited << (action == InvoiceAction::linkPayments ? u"link"_s : u"other"_s) + u":"_s + doc.id;
        };
        auto *screen = new InvoicesScreen(InvoiceKind::of(type), std::move(services), &window);
        screen->resize(width, 800);
        window.show();
        return screen;
    }
    // A failed ASSERT here returns from this helper and not from the test, so a test goes on after
    // a load that never succeeded; its own checks on the table then have to stop it. The events
    // are processed afterwards to let the widgets catch up with the state.
    void wait(InvoicesScreen *screen)
    {
        ASSERT_TRUE(test::waitUntil([&] { return screen->bloc().state().status == LoadStatus::success; }));
        QApplication::processEvents();
    }

    InvoicesBackend backend;
    // Declared after the backend, so it is destroyed first and takes the screen with it while the
    // repository and the bus that the screen points to still exist.
    QWidget window;
    QStringList visited;
};

TEST_F(InvoicesScreenTest, SearchFiltersTableAndExportButNotTheSummary)
{
    backend.service.on("GET", u"/invoices"_s,
                       FakeAnswer::json(QJsonArray {
                           InvoicesBackend::doc(u"a"_s, u"9"_s, u"Invent Traders"_s, 100,
                                                {{u"received"_s, 40}, {u"balance"_s, 60}}),
                           InvoicesBackend::doc(u"b"_s, u"INV-10"_s, u"Mehta"_s, 50),
                           InvoicesBackend::doc(u"c"_s, u"11"_s, u"Gupta"_s, 25),
                       }));
    InvoicesScreen *screen = open(u"sale"_s);
    wait(screen);
    ASSERT_TRUE(screen->table());
    EXPECT_EQ(screen->table()->model()->rowCount(), 3);
    // The card's texts are kept to compare them after the search, which must leave the sums of all
    // three documents in place.
    const QStringList before = labelsIn(screen->summaryCard());
    EXPECT_TRUE(before.contains(u"Total Sale Amount"_s));
    EXPECT_EQ(screen->exportData().rows.size(), 3);

    // "inv" matches the party "Invent Traders" and the number "INV-10", and leaves out "Gupta".
    QTest::keyClicks(screen->searchField(), u"inv"_s);
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->table() && screen->table()->model()->rowCount() == 2; }));
    EXPECT_EQ(labelsIn(screen->summaryCard()), before);
    EXPECT_EQ(screen->exportData().rows.size(), 2);

    // The keys are added to what is already in the field, so the search is now "invzzz". With no
    // match the screen drops the table altogether and shows a message in its place.
    QTest::keyClicks(screen->searchField(), u"zzz"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->table(); }));
    EXPECT_TRUE(labelsIn(screen->body()).contains(u"No matching transactions"_s));
}

// The file handed to an accountant adds up: what a later receipt settled counts as received.
TEST_F(InvoicesScreenTest, ExportCountsLinkedPaymentsAsReceived)
{
    backend.service.on(
        "GET", u"/invoices"_s,
        FakeAnswer::json(QJsonArray {
            InvoicesBackend::doc(u"a"_s, u"7"_s, u"Mehta"_s, 100,
                                 {{u"received"_s, 0}, {u"linkedAmount"_s, 100}, {u"balance"_s, 0}}),
            InvoicesBackend::doc(u"b"_s, u"8"_s, u"Gupta"_s, 90,
                                 {{u"received"_s, 20}, {u"linkedAmount"_s, 30}, {u"balance"_s, 40}}),
        }));
    InvoicesScreen *screen = open(u"sale"_s);
    wait(screen);
    const TableExport data = screen->exportData();
    ASSERT_EQ(data.rows.size(), 2);
    EXPECT_EQ(data.headers.mid(3), (QStringList {u"Total"_s, u"Received"_s, u"Balance"_s}));
    // Columns 3, 4 and 5 are total, received and balance. For number 8 that is 90 = (20 + 30) +
    // 40; without the linked 30 the row would not add up.
    for (const QVariantList &row : data.rows) {
        EXPECT_DOUBLE_EQ(row.at(3).toDouble(), row.at(4).toDouble() + row.at(5).toDouble())
            << row.at(1).toString().toStdString();
    }
    // Nothing was received with this document, so the 100 comes from the linked amount alone.
    EXPECT_DOUBLE_EQ(data.rows.at(0).at(4).toDouble(), 100);
}

TEST_F(InvoicesScreenTest, RowKeysOpenTheEditorAndTheMenuKeyConverts)
{
    backend.service.on(
        "GET", u"/invoices"_s,
        FakeAnswer::json(QJsonArray {InvoicesBackend::doc(
            u"e1"_s, u"3"_s, u"Mehta"_s, 80, {{u"type"_s, u"estimate"_s}, {u"status"_s, u"open"_s}})}));
    InvoicesScreen *screen = open(u"estimate"_s);
    wait(screen);
    ASSERT_TRUE(screen->table());
    // Down in the search field moves the focus to the table, with a row chosen that Return can
    // open at once.
    QTest::keyClick(screen->searchField(), Qt::Key_Down);
    QTableView *view = screen->table()->tableView();
    ASSERT_TRUE(view->hasFocus() || QApplication::focusWidget() == view);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(visited, (QStringList {u"/estimates/e1/edit"_s}));

    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts,
              (QStringList {u"Convert to Sale"_s, u"Convert to Sale Order"_s, u"View/Edit"_s,
                            u"Preview / Print"_s, u"Delete"_s}));
    // The first Down marks the top entry and the second "Convert to Sale Order", so the path below
    // shows that the chosen target is passed on and not simply the first one.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return visited.size() == 2; }));
    EXPECT_EQ(visited.last(), u"/sale-orders/new?from=e1"_s);
}

// On an open estimate's actions cell, Space, Enter and Alt+Down open the "Convert" list, not the editor; on
// any other cell Enter still opens the row.
TEST_F(InvoicesScreenTest, KeysOnTheConvertCellOfferTheConversion)
{
    backend.service.on(
        "GET", u"/invoices"_s,
        FakeAnswer::json(QJsonArray {InvoicesBackend::doc(
            u"e1"_s, u"3"_s, u"Mehta"_s, 80, {{u"type"_s, u"estimate"_s}, {u"status"_s, u"open"_s}})}));
    InvoicesScreen *screen = open(u"estimate"_s);
    wait(screen);
    ASSERT_TRUE(screen->table());
    QTableView *view = screen->table()->tableView();
    QApplication::processEvents();
    // The actions column is found by the widget in its cell and not by a fixed number, because its
    // place depends on the kind.
    int actions = -1;
    for (int column = 0; column < view->model()->columnCount() && actions < 0; ++column) {
        if (view->indexWidget(view->model()->index(0, column)))
            actions = column;
    }
    ASSERT_GE(actions, 0);
    view->setFocus();
    for (const auto &[name, key, mods] : {std::tuple {"Space", Qt::Key_Space, Qt::NoModifier},
                                          std::tuple {"Enter", Qt::Key_Return, Qt::NoModifier},
                                          std::tuple {"Alt+Down", Qt::Key_Down, Qt::AltModifier}}) {
        SCOPED_TRACE(name);
        // Set again for each key, so that no round depends on where the one before left the
        // current cell.
        view->setCurrentIndex(view->model()->index(0, actions));
        QTest::keyClick(view, key, mods);
        QMenu *menu = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        }));
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        EXPECT_EQ(texts, (QStringList {u"Convert to Sale"_s, u"Convert to Sale Order"_s}));
        // An open popup would take the next key press, so it is closed before the next round.
        menu->close();
        // Nothing may be visited yet: a key that opened the editor as well as the list would show
        // up here.
        EXPECT_TRUE(visited.isEmpty()) << visited.join(u' ').toStdString();
    }
    // Column 1 holds the number, a cell without buttons, where Return keeps its usual meaning.
    view->setCurrentIndex(view->model()->index(0, 1));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(visited, (QStringList {u"/estimates/e1/edit"_s}));
}

// A server id holding "/" or "?" stays one part of the path, or one query value: it never opens another page.
TEST_F(InvoicesScreenTest, AnIdWithSlashOrQuestionMarkStaysOnePathPart)
{
    backend.service.on(
        "GET", u"/invoices"_s,
        FakeAnswer::json(QJsonArray {InvoicesBackend::doc(
            u"e/1?x"_s, u"3"_s, u"Mehta"_s, 80, {{u"type"_s, u"estimate"_s}, {u"status"_s, u"open"_s}})}));
    InvoicesScreen *screen = open(u"estimate"_s);
    wait(screen);
    ASSERT_TRUE(screen->table());
    QTest::keyClick(screen->searchField(), Qt::Key_Down);
    QTableView *view = screen->table()->tableView();
    QTest::keyClick(view, Qt::Key_Return);
    const InvoiceSummary doc = screen->bloc().state().invoices.first();
    screen->choose(doc, InvoiceAction::preview);
    screen->choose(doc, InvoiceAction::convert, u"sale_order"_s);
    // "/" becomes %2F and "?" becomes %3F, in the path as well as in the query value. Left as they
    // are, "e/1?x" would split the path at the slash and start a query at the question mark.
    EXPECT_EQ(visited,
              (QStringList {u"/estimates/e%2F1%3Fx/edit"_s, u"/estimates/e%2F1%3Fx/preview"_s,
                            u"/sale-orders/new?from=e%2F1%3Fx"_s}));
    // The way back: parsing the location has to give the id exactly as the server sent it.
    EXPECT_EQ(Location::parse(visited.last()).queryValue(u"from"_s), u"e/1?x"_s);
}

// The payment key on a focused row links payments to that document; a kind without payments leaves it.
TEST_F(InvoicesScreenTest, ThePaymentKeyLinksPaymentsToTheChosenRow)
{
    test::ProgramKeys keys;
    backend.service.on("GET", u"/invoices"_s,
                       FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"a"_s, u"7"_s, u"Mehta"_s, 100),
                                                    InvoicesBackend::doc(u"b"_s, u"8"_s, u"Gupta"_s, 50)}));
    InvoicesScreen *screen = open(u"sale"_s);
    wait(screen);
    ASSERT_TRUE(screen->table());
    QTableView *view = screen->table()->tableView();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, 0));
    // Which document sits on row 1 depends on the table's own order, so the expected id is read
    // from the number shown there: "8" belongs to "b", "7" to "a".
    const QString chosen =
        screen->table()->model()->index(1, 1).data().toString() == u"8"_s ? u"b"_s : u"a"_s;
    QTest::keyClick(view, Qt::Key_F8);
    EXPECT_EQ(visited, QStringList {u"link:"_s + chosen});
    keys.shortcuts.uninstall();
}

// A row's "Convert" is reached from the keyboard: Tab goes from the table to the current row's buttons
// (not through every row's) and Space presses it.
TEST_F(InvoicesScreenTest, TabFromTheTableReachesTheCurrentRowsConvert)
{
    test::ProgramKeys keys;
    QJsonArray docs;
    // The id doubles as the number, so the text in column 1 can later be compared with the id
    // taken from the button's cell.
    for (const QString &id : {u"o1"_s, u"o2"_s, u"o3"_s})
        docs << InvoicesBackend::doc(id, id, u"Mehta"_s, 80,
                                     {{u"type"_s, u"sale_order"_s}, {u"status"_s, u"open"_s}});
    backend.service.on("GET", u"/invoices"_s, FakeAnswer::json(docs));
    InvoicesScreen *screen = open(u"sale_order"_s);
    // Tab moves the focus within an active window, so the test waits for activation before it
    // sends keys.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    wait(screen);
    ASSERT_TRUE(screen->table());
    QTableView *view = screen->table()->tableView();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    // Leaves row 0 on purpose: if Tab always went to the buttons of the first row, the check below
    // would fail.
    QTest::keyClick(view, Qt::Key_Down);
    const int row = view->currentIndex().row();
    ASSERT_EQ(row, 1);
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_Tab);
    auto *convert = qobject_cast<QToolButton *>(QApplication::focusWidget());
    ASSERT_NE(convert, nullptr);
    ASSERT_EQ(convert->objectName(), u"convert"_s);
    // The widget around the buttons is named "actions-" plus the document's id, so cutting off the
    // prefix tells which row the focused button belongs to.
    const QString id = convert->parentWidget()->objectName().mid(QStringLiteral("actions-").size());
    EXPECT_EQ(screen->table()->model()->index(row, 1).data().toString(), id) << "the current row's";
    QTest::keyClick(convert, Qt::Key_Space);
    EXPECT_EQ(visited, QStringList {u"/sale-invoices/new?from="_s + id});
}

// One document of a kind with a status, and what its row should offer. A single target is named on
// the button itself and has no menu; several targets give a plain "Convert" with a menu.
struct ConvertCase
{
    const char *name;
    QString type;
    QString status;
    QString buttonText; // empty: no convert button
    QStringList menu; // the button's own menu
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base with it.
class ConvertButton : public InvoicesScreenTest, public testing::WithParamInterface<ConvertCase>
{ };

TEST_P(ConvertButton, FollowsTheTargets)
{
    const ConvertCase &c = GetParam();
    backend.service.on("GET", u"/invoices"_s,
                       FakeAnswer::json(QJsonArray {InvoicesBackend::doc(
                           u"d"_s, u"3"_s, u"Mehta"_s, 80, {{u"type"_s, c.type}, {u"status"_s, c.status}})}));
    InvoicesScreen *screen = open(c.type);
    wait(screen);
    // The cell's widget is made apart from the load, so its presence is waited for before the
    // button is looked up.
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QWidget *>(u"actions-d"_s) != nullptr; }));
    auto *button = screen->findChild<QWidget *>(u"actions-d"_s)->findChild<QToolButton *>(u"convert"_s);
    // Without a button the status has to tell why: column 4 of the delivery challan, the one kind
    // here with an empty button text, reads "Converted".
    if (c.buttonText.isEmpty()) {
        EXPECT_EQ(button, nullptr);
        EXPECT_EQ(screen->table()->model()->index(0, 4).data().toString(), u"Converted"_s);
        return;
    }
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), c.buttonText);
    QStringList menu;
    if (button->menu()) {
        for (QAction *a : button->menu()->actions())
            menu << a->text();
    }
    EXPECT_EQ(menu, c.menu);
    // With no menu, a click converts straight away to the kind's first target, here with "d" as
    // the source document.
    if (!button->menu()) {
        button->click();
        EXPECT_EQ(visited,
                  (QStringList {InvoiceKind::of(c.type).convertTargets().first()->route + u"/new?from=d"_s}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConvertButton,
    testing::Values(ConvertCase {"OpenEstimate",
                                 u"estimate"_s,
                                 u"open"_s,
                                 u"Convert"_s,
                                 {u"Convert to Sale"_s, u"Convert to Sale Order"_s}},
                    ConvertCase {"OpenSaleOrder", u"sale_order"_s, u"open"_s, u"Convert to Sale"_s, {}},
                    ConvertCase {
                        "OpenPurchaseOrder", u"purchase_order"_s, u"open"_s, u"Convert to Purchase"_s, {}},
                    ConvertCase {"ConvertedChallan", u"delivery_challan"_s, u"converted"_s, QString(), {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The question is opened twice, first left with Escape and then confirmed. The single DELETE
// counted at the end covers both rounds, so it also shows that Escape sent nothing.
TEST_F(InvoicesScreenTest, OnlyTheDeleteButtonDeletes)
{
    backend.service.on("GET", u"/invoices"_s,
                       FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"a"_s, u"7"_s, u"Mehta"_s, 10)}));
    backend.service.on("DELETE", u"/invoices/a"_s, FakeAnswer::bare(204));
    InvoicesScreen *screen = open(u"sale"_s);
    wait(screen);
    const InvoiceSummary doc = screen->bloc().state().invoices.first();

    screen->choose(doc, InvoiceAction::remove);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog(u"confirmDialog"_s)) != nullptr; }));
    EXPECT_TRUE(
        labelsIn(dialog).contains(u"Delete sale 7 for Mehta? Stock and party balance will be restored."_s));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Waits until the first dialog is gone, or the lookup after the second choice could find the
    // old one.
    ASSERT_TRUE(test::waitUntil([&] { return !shownDialog(u"confirmDialog"_s); }));

    screen->choose(doc, InvoiceAction::remove);
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog(u"confirmDialog"_s)) != nullptr; }));
    dialog->findChild<QPushButton *>(u"confirmButton"_s)->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return !backend.service.requestsTo("DELETE", u"/invoices/a"_s).isEmpty(); }));
    EXPECT_EQ(backend.service.requestsTo("DELETE", u"/invoices/a"_s).size(), 1);
}

// Each other row action does its own thing and never asks to delete.
TEST_F(InvoicesScreenTest, NoOtherActionAsksToDelete)
{
    backend.service.on("GET", u"/invoices"_s,
                       FakeAnswer::json(QJsonArray {InvoicesBackend::doc(
                           u"a"_s, u"7"_s, u"Mehta"_s, 10, {{u"convertedInvoiceId"_s, u"s1"_s}})}));
    InvoicesScreen *screen = open(u"sale"_s);
    wait(screen);
    const InvoiceSummary doc = screen->bloc().state().invoices.first();
    struct Case
    {
        InvoiceAction action;
        QString did;
    };
    // The document has a converted id but no converted type, so opening it leads to the sale route
    // with "s1". The actions without a page of their own are handed to the neighbour callback.
    const Case cases[] = {
        {InvoiceAction::convert, u"/sale-orders/new?from=a"_s},
        {InvoiceAction::openConverted, u"/sale-invoices/s1/edit"_s},
        {InvoiceAction::edit, u"/sale-invoices/a/edit"_s},
        {InvoiceAction::preview, u"/sale-invoices/a/preview"_s},
        {InvoiceAction::linkPayments, u"link:a"_s},
        {InvoiceAction::send, u"other:a"_s},
        {InvoiceAction::einvoice, u"other:a"_s},
        {InvoiceAction::paymentLink, u"other:a"_s},
    };
    for (const Case &c : cases) {
        visited.clear();
        // The target is passed with each action, though of these just convert makes use of it.
        screen->choose(doc, c.action, u"sale_order"_s);
        QApplication::processEvents();
        EXPECT_EQ(visited, QStringList {c.did});
        EXPECT_EQ(shownDialog(u"confirmDialog"_s), nullptr) << c.did.toStdString();
    }
}

// The server refusing the same delete twice is told twice.
TEST_F(InvoicesScreenTest, EveryFailedDeleteIsTold)
{
    backend.service.on("GET", u"/invoices"_s,
                       FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"a"_s, u"7"_s, u"Mehta"_s, 10)}));
    backend.service.on("DELETE", u"/invoices/a"_s, FakeAnswer::error(409, u"Payments are linked"_s));
    InvoicesScreen *screen = open(u"sale"_s);
    wait(screen);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Puts another text in the notice first. Without it the second round would pass on the
        // message left over from the first.
        showSuccess(screen, u"marker"_s);
        screen->bloc().add(InvoiceDeleted {u"a"_s});
        EXPECT_TRUE(test::waitUntil([&] { return currentNoticeText(screen) == u"Payments are linked"_s; }))
            << "attempt " << attempt;
    }
    EXPECT_TRUE(screen->table()); // the documents stay
}

TEST_F(InvoicesScreenTest, ARunOfFailedReloadsGivesOneNotice)
{
    backend.service.onSequence(
        "GET", u"/invoices"_s,
        {FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"a"_s, u"7"_s, u"Mehta"_s, 10)}),
         FakeAnswer::error(500, u"Server down"_s)});
    InvoicesScreen *screen = open(u"sale"_s);
    wait(screen);
    // A second load while documents are held: its failure is told in a notice and the table stays,
    // unlike a first load that fails with nothing to show.
    screen->bloc().add(InvoicesRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return screen->bloc().state().status == LoadStatus::failure; }));
    EXPECT_EQ(currentNoticeText(screen), u"Server down"_s);
    EXPECT_TRUE(screen->table()); // the documents stay

    // Replaces the first failure's notice, so a repeated one would be seen to overwrite the
    // marker.
    showSuccess(screen, u"marker"_s);
    backend.service.clearRequests();
    screen->bloc().add(InvoicesRequested {});
    ASSERT_TRUE(
        test::waitUntil([&] { return !backend.service.requestsTo("GET", u"/invoices"_s).isEmpty(); }));
    // The request being recorded does not mean that its answer has been handled; settling first
    // keeps the check for the marker from running too early.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(currentNoticeText(screen), u"marker"_s);
}

// The first load fails before there are any documents, so the message and a button to try again
// take the place of the list. The second answer then fills it.
TEST_F(InvoicesScreenTest, NarrowRowsOpenThePreviewAndAFirstFailureShowsRetry)
{
    backend.service.onSequence(
        "GET", u"/invoices"_s,
        {FakeAnswer::error(500, u"Server down"_s),
         FakeAnswer::json(QJsonArray {InvoicesBackend::doc(u"a"_s, u"7"_s, u"Mehta"_s, 10)})});
    // At a width of 700 the documents are shown as row widgets and table() stays null.
    InvoicesScreen *screen = open(u"purchase"_s, 700);
    ASSERT_TRUE(test::waitUntil([&] { return screen->bloc().state().status == LoadStatus::failure; }));
    QApplication::processEvents();
    EXPECT_TRUE(labelsIn(screen->body()).contains(u"Server down"_s));
    auto *retry = screen->body()->findChild<QPushButton *>();
    ASSERT_NE(retry, nullptr);
    retry->click();
    wait(screen);
    EXPECT_EQ(screen->table(), nullptr);
    QWidget *row = screen->body()->findChild<QWidget *>(u"invoiceRow"_s);
    ASSERT_NE(row, nullptr);
    // The labels are joined because "Bal " is just the start of one of them, and contains on a
    // list of strings would look for a label equal to it.
    EXPECT_TRUE(labelsIn(row).join(u"|"_s).contains(u"Bal "_s));
    row->setFocus();
    // On a narrow row Return opens the preview, whereas in the table it opens the editor.
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_EQ(visited, (QStringList {u"/purchase-bills/a/preview"_s}));
}

} // namespace
} // namespace orvane

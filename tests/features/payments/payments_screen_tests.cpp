/*
 * Runs the payments screen as real widgets in a shown window, with the loopback service behind it,
 * and checks cells, summary, export, row commands and delete confirmation. Everything the screen
 * would hand to the rest of the program goes through its Services, which the fixture fills with
 * callbacks that note the call in string lists. A test registers payments, opens a screen, waits
 * for the load, then acts by keys, clicks or choose() and compares the lists, the labels or the
 * requests sent. Most effects come through the event loop, so they are polled for.
 */
#include "features/payments/payments_screen.h"
#include "payments_rig.h"
#include "shared/file_dialogs.h"
#include "shared/format.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/table_rows_model.h"
#include "shared/table_view_cubit.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::FakeAnswer;

// Neither method calls its Picked callback, so a screen that asks for a file gets no answer and no
// native dialog can hold up the run.
class NoFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

QDialog *shownDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(w);
        // Visibility is checked because a closed dialog can remain among the top-level widgets
        // until it is deleted.
        if (dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    }
    return nullptr;
}

QStringList labelsIn(const QWidget *root)
{
    QStringList out;
    // findChildren goes through the whole tree, so labels nested in cards and layouts count too.
    for (const QLabel *label : root->findChildren<QLabel *>())
        out << label->text();
    return out;
}

QStringList menuTexts(QMenu *menu)
{
    QStringList out;
    // A separator is an action as well and would show up as an empty text, so the expected lists
    // also fix that there is none.
    for (QAction *action : menu->actions())
        out << action->text();
    return out;
}

// The payments list of one kind over the loopback service, recording the routes it pushes and the payments
// it opens in the dialog (none for a new one).
class PaymentsScreenTest : public testing::Test
{
protected:
    PaymentsScreen *open(const PaymentKind &kind, bool canSend = true)
    {
        window.resize(1300, 800);
        PaymentsScreen::Services services;
        services.payments = &rig.payments;
        services.bus = &rig.rig.bus;
        services.dialogs = &dialogs;
        services.firmName = [] {
            return u"Firm"_s;
        };
        services.go = [this](const QString &location) {
            pushed << location;
        };
        services.openForm = [this](QWidget *, std::optional<Payment> payment) {
            opened << (payment ? payment->id : u"new"_s);
        };
        // With canSend false the callback stays unset, which is how a screen is told that receipts
        // cannot be sent.
        if (canSend) {
            services.sendReceipt = [this](QWidget *, const Payment &, const QString &message) {
                sent << message;
            };
        }
        // The window is the Qt parent and so owns the screen; tests keep a plain pointer and must
        // not delete it.
        auto *screen = new PaymentsScreen(kind, std::move(services), &window);
        screen->resize(1300, 800);
        window.show();
        return screen;
    }
    void givenPayments(const QJsonArray &payments)
    {
        // May be called again within a test: the new answer replaces the old one at the next load.
        rig.rig.service.on("GET", u"/payments"_s, FakeAnswer::json(payments));
    }
    void wait(PaymentsScreen *screen)
    {
        // ASSERT_TRUE returns from the enclosing function, which is why this helper returns void.
        ASSERT_TRUE(test::waitUntil([&] { return screen->bloc().state().status == LoadStatus::success; }));
        // The state can be ready before the widgets have followed it; this handles the events
        // still queued.
        QApplication::processEvents();
    }
    // The cells of the table as shown, row by row ("|"-joined), in the table's order.
    QStringList rows(PaymentsScreen *screen, int columns = 6)
    {
        QStringList out;
        TableRowsModel *model = screen->table()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << model->index(r, c).data().toString();
            out << cells.join(u"|"_s);
        }
        return out;
    }

    test::PaymentsRig rig;
    NoFileDialogs dialogs;
    // Declared after rig and dialogs and therefore destroyed before them, so the screens it owns
    // go while the repositories, the bus and the dialogs they point to still exist.
    QWidget window;
    QStringList pushed;
    QStringList opened;
    QStringList sent;
};

// --- What the list shows ---------------------------------------------------------------------------------

TEST_F(PaymentsScreenTest, CellsShowLinkingForeignAmountsAndTheRupeeTotal)
{
    // The four payments cover the linking cases: 1000 of 1000 linked, 40 of 100 linked in dollars,
    // and two with nothing linked. The last also has a mode without a label of its own.
    givenPayments(QJsonArray {
        test::paymentJson({{u"id"_s, u"a"_s}, {u"number"_s, u"9"_s}, {u"linkedAmount"_s, 1000}}),
        test::paymentJson({{u"id"_s, u"b"_s},
                           {u"number"_s, u"100"_s},
                           {u"paymentDate"_s, u"2026-05-01"_s},
                           {u"amount"_s, 100},
                           {u"linkedAmount"_s, 40},
                           {u"currencyCode"_s, u"USD"_s},
                           {u"exchangeRate"_s, 83},
                           {u"baseAmount"_s, 8300},
                           {u"paymentMode"_s, u"upi"_s}}),
        test::paymentJson({{u"id"_s, u"c"_s}, {u"number"_s, u"10"_s}, {u"amount"_s, 250.5}}),
        test::paymentJson({{u"id"_s, u"d"_s}, {u"number"_s, u"1000"_s}, {u"paymentMode"_s, u"barter"_s}}),
    });
    PaymentsScreen *screen = open(PaymentKind::paymentIn());
    wait(screen);
    ASSERT_TRUE(screen->table());
    // The dollar payment enters with its 8300 rupees, which makes 10550.5 in all.
    EXPECT_TRUE(labelsIn(screen->summaryCard()).contains(money(1000 + 8300 + 250.5 + 1000)));

    // "Ref. no." sorts whole numbers as numbers (as text 1000 would come before 9).
    screen->table()->viewState().sort(1);
    QApplication::processEvents();
    // Full linking reads "Fully", a part shows the linked amount in the payment's own currency,
    // and none shows "-". An unknown mode such as "barter" is shown as it came.
    EXPECT_EQ(rows(screen),
              (QStringList {
                  u"02/05/2026|9|Asha Stores|"_s + money(1000) + u"|Fully|Cash"_s,
                  u"02/05/2026|10|Asha Stores|"_s + money(250.5) + u"|-|Cash"_s,
                  u"01/05/2026|100|Asha Stores|USD 100.00|USD 40.00|UPI"_s,
                  u"02/05/2026|1000|Asha Stores|"_s + money(1000) + u"|-|barter"_s,
              }));

    // The export holds the rows the search leaves, with each payment's currency.
    QTest::keyClicks(screen->searchField(), u" 100"_s);
    // The leading space is dropped and "100" leaves numbers 100 and 1000. Number 9 goes although
    // its amount is 1000, so amounts are not searched. The table is tested for null first, as the
    // screen has none while no row matches.
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->table() && screen->table()->model()->rowCount() == 2; }));
    const TableExport exported = screen->exportData();
    EXPECT_EQ(exported.title, u"Payment-In"_s);
    EXPECT_EQ(exported.headers,
              (QStringList {u"Date"_s, u"Number"_s, u"Party"_s, u"Mode"_s, u"Received"_s, u"Currency"_s}));
    ASSERT_EQ(exported.rows.size(), 2);
    // Unlike the cells, the export carries the raw mode "upi" and the amount as a plain number,
    // with the currency in its own column.
    EXPECT_EQ(exported.rows.at(0),
              (QVariantList {u"01/05/2026"_s, u"100"_s, u"Asha Stores"_s, u"upi"_s, 100.0, u"USD"_s}));
    EXPECT_TRUE(labelsIn(screen->summaryCard()).contains(money(1000 + 8300 + 250.5 + 1000)));
}

// A payment taken in parts names each of its modes, not only the first.
TEST_F(PaymentsScreenTest, ASplitPaymentNamesEachOfItsModes)
{
    givenPayments(QJsonArray {test::paymentJson(
        {{u"id"_s, u"s"_s},
         {u"number"_s, u"11"_s},
         {u"amount"_s, 1000},
         {u"parts"_s,
          QJsonArray {
              QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, 600}},
              QJsonObject {{u"mode"_s, u"upi"_s}, {u"amount"_s, 400}, {u"bankAccountId"_s, u"b1"_s}}}}})});
    PaymentsScreen *screen = open(PaymentKind::paymentIn());
    wait(screen);
    ASSERT_TRUE(screen->table());
    ASSERT_EQ(rows(screen).size(), 1);
    // Mode is the last of the six columns, so the end of the joined row is the whole mode cell.
    EXPECT_TRUE(rows(screen).first().endsWith(u"|Cash + UPI"_s)) << rows(screen).first().toStdString();
}

TEST_F(PaymentsScreenTest, AnEmptyPeriodOffersAddingAndASearchThatHidesAllDoesNot)
{
    givenPayments(QJsonArray());
    PaymentsScreen *screen = open(PaymentKind::paymentOut());
    wait(screen);
    EXPECT_TRUE(labelsIn(screen->body()).contains(u"No transactions to show"_s));
    EXPECT_TRUE(labelsIn(screen->body()).contains(u"No payments were recorded in this period."_s));
    // Looks for any button in the body, so the same lookup can show further down that none is
    // left.
    auto *add = screen->body()->findChild<QPushButton *>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), u"Add Payment-Out"_s);
    add->click();
    // The form callback notes "new" when it is given no payment, so this is a request for an empty
    // form.
    EXPECT_EQ(opened, QStringList {u"new"_s});

    givenPayments(QJsonArray {test::paymentJson({{u"type"_s, u"out"_s}})});
    screen->bloc().add(PaymentsRequested {});
    // The earlier load already left the status at success, so the table's appearance is what shows
    // that the new answer has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return screen->table() != nullptr; }));
    QTest::keyClicks(screen->searchField(), u"zzz"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->table(); }));
    EXPECT_TRUE(labelsIn(screen->body()).contains(u"No matching transactions"_s));
    EXPECT_FALSE(labelsIn(screen->body()).contains(u"No payments were recorded in this period."_s));
    // Payments exist here and are only hidden, so the button for adding one must be gone along
    // with the empty-period text.
    EXPECT_EQ(screen->body()->findChild<QPushButton *>(), nullptr);
}

// --- Commands of a row -----------------------------------------------------------------------------------

TEST_F(PaymentsScreenTest, RowKeysOpenThePaymentAndTheMenuOffersWhatTheKindAllows)
{
    givenPayments(
        QJsonArray {test::paymentJson({{u"id"_s, u"7"_s}, {u"partyName"_s, u"Sunrise Traders"_s}})});
    PaymentsScreen *screen = open(PaymentKind::paymentIn());
    wait(screen);
    // Down in the search field moves the focus into the table, which the next key needs: Return
    // opens the current row only when the table has the focus.
    QTest::keyClick(screen->searchField(), Qt::Key_Down);
    QTableView *view = screen->table()->tableView();
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList {u"7"_s});

    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = nullptr;
    // The assignment inside the condition is intended: it keeps the popup for the checks below and
    // ends the wait once it is a menu.
    ASSERT_TRUE(
        test::waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
    EXPECT_EQ(menuTexts(menu),
              (QStringList {u"View/Edit"_s, u"Receipt / Print"_s, u"Send receipt"_s, u"Delete"_s}));
    // An open popup takes the keyboard and mouse, so it must be closed before the test goes on.
    menu->close();

    const Payment payment = screen->bloc().state().payments.first();
    screen->choose(payment, PaymentAction::receipt);
    screen->choose(payment, PaymentAction::send);
    // The route is made of the kind and the payment's id, while the message below uses its number,
    // 12 by default.
    EXPECT_EQ(pushed, QStringList {u"/payment-in/7/receipt"_s});
    EXPECT_EQ(
        sent,
        QStringList {u"Dear Sunrise Traders, we received "_s + money(1000) + u" (receipt 12). Thank you!"_s});

    // Payments-out never send a receipt, and without a sender neither do payments-in.
    struct Case
    {
        const PaymentKind &kind;
        bool canSend;
    };
    for (const Case &c : {Case {PaymentKind::paymentOut(), true}, Case {PaymentKind::paymentIn(), false}}) {
        PaymentsScreen *other = open(c.kind, c.canSend);
        wait(other);
        // The menu is only built here, not shown, so its entries can be read without a popup. The
        // payment comes from the first screen and serves both cases.
        QMenu *rowMenu = other->menuFor(payment, other);
        EXPECT_EQ(menuTexts(rowMenu), (QStringList {u"View/Edit"_s, u"Receipt / Print"_s, u"Delete"_s}))
            << c.kind.type.toStdString();
        // Drops the message sent from the first screen, so that whatever is in the list afterwards
        // comes from this one.
        sent.clear();
        // Leaving the entry out of the menu is not enough: choose() itself must ignore the command
        // when the kind or the missing sender rules it out.
        other->choose(payment, PaymentAction::send);
        EXPECT_TRUE(sent.isEmpty());
    }
}

TEST_F(PaymentsScreenTest, DeletingAsksFirstAndEveryFailureIsTold)
{
    givenPayments(QJsonArray {test::paymentJson({{u"type"_s, u"out"_s}, {u"amount"_s, 500}})});
    rig.rig.service.on("DELETE", u"/payments/pay1"_s, FakeAnswer::error(422, u"Linked to a closed year"_s));
    PaymentsScreen *screen = open(PaymentKind::paymentOut());
    wait(screen);
    const Payment payment = screen->bloc().state().payments.first();

    // Starts one delete and answers its question, by the button for yes and by Escape for no. It
    // returns only when the dialog is gone, so that a second call cannot pick up the first one's
    // dialog.
    const auto confirm = [&](bool yes) {
        screen->choose(payment, PaymentAction::remove);
        QDialog *dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (dialog = shownDialog(u"confirmDialog"_s)) != nullptr; }));
        // The failure is already noted by the EXPECT; going on would use a null dialog.
        if (!dialog)
            return;
        EXPECT_EQ(dialog->windowTitle(), u"Delete payment-out"_s);
        EXPECT_TRUE(labelsIn(dialog).contains(
            u"Delete receipt 12 of ₹\u00A0500.00 from Asha Stores?"_s)); // kept together
        if (yes)
            dialog->findChild<QPushButton *>(u"confirmButton"_s)->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(test::waitUntil([&] { return !shownDialog(u"confirmDialog"_s); }));
    };
    confirm(false);
    // Lets anything under way reach the service first; otherwise the empty list below could just
    // mean that a request was not there yet.
    ASSERT_TRUE(rig.rig.service.settle());
    EXPECT_TRUE(rig.rig.service.requestsTo("DELETE", u"/payments/pay1"_s).isEmpty());

    confirm(true);
    ASSERT_TRUE(test::waitUntil([&] { return screen->bloc().state().error.has_value(); }));
    EXPECT_EQ(currentNoticeText(screen), u"Linked to a closed year"_s);
    EXPECT_TRUE(screen->table()); // the rows stay

    // Both refusals carry the same text, so the old notice would satisfy the last wait at once.
    // Putting another notice in its place means that only a fresh one can.
    showSuccess(screen, u"marker"_s);
    confirm(true);
    // Two requests are the two confirmed deletes; the cancelled one adds none.
    ASSERT_TRUE(test::waitUntil(
        [&] { return rig.rig.service.requestsTo("DELETE", u"/payments/pay1"_s).size() == 2; }));
    EXPECT_TRUE(test::waitUntil([&] { return currentNoticeText(screen) == u"Linked to a closed year"_s; }))
        << "the same refusal again is told again";
}

} // namespace
} // namespace orvane

/*
 * Checks the cash and cheque lists against a fake service at several depths: the cubits alone, the
 * status cell of a single row, the deposit dialog by itself, and whole windows worked by keyboard.
 * Answers are registered first, then the cubit, screen or dialog is made, and the test waits for a
 * state, a widget or a recorded request. Where a list is expected to change or a reload to fail,
 * the test replaces the registered answer between two steps.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "data/models/payment.h"
#include "features/cash_bank/cash_cubit.h"
#include "features/cash_bank/cheque_deposit_dialog.h"
#include "features/cash_bank/cheques_cubit.h"
#include "features/cash_bank/cheques_screen.h"
#include "money_backend.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/table_roles.h"
#include "support/page_in_window.h"
#include "support/program_keys.h"
#include "support/row_menu_keys.h"
#include "support/run_task.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::MoneyBackend;

// Builds a payment_in row whatever the sign of the amount. An Undefined status leaves the key out
// of the object, which is how a test gets a row that has no status at all.
QJsonObject cheque(const QString &id, double amount, const QJsonValue &status)
{
    QJsonObject row =
        MoneyBackend::txn(QStringLiteral("payment_in"), id, amount, QStringLiteral("2026-05-01"),
                          QStringLiteral("Payment-In"), QStringLiteral("Sharma"));
    if (!status.isUndefined())
        row.insert(QStringLiteral("status"), status);
    return row;
}

// Holds only the backend: each test makes its own cubit, screen or dialog once its answers are
// registered.
class MoneyListTest : public testing::Test
{
protected:
    MoneyBackend backend;
};

// ---- the cheques load: each request's failure is reported with its own error ----

struct FailureCase
{
    const char *name;
    bool chequesFail;
    bool accountsFail;
    // Empty means that both requests answer and the load must succeed.
    QString error;
};

class ChequesLoad : public MoneyListTest, public testing::WithParamInterface<FailureCase>
{ };

TEST_P(ChequesLoad, ReportsTheFailingRequest)
{
    // The two failures carry different texts, so the test can tell which request's error reached
    // the state.
    backend.service.on(
        "GET", QStringLiteral("/cheques"),
        GetParam().chequesFail
            ? FakeAnswer::error(500, QStringLiteral("Cheques down"))
            : FakeAnswer::json(QJsonArray {cheque(QStringLiteral("p1"), 100, QStringLiteral("open"))}));
    backend.service.on("GET", QStringLiteral("/bank-accounts"),
                       GetParam().accountsFail ? FakeAnswer::error(500, QStringLiteral("Accounts down"))
                                               : FakeAnswer::json(QJsonArray {MoneyBackend::account(
                                                   QStringLiteral("a"), QStringLiteral("HDFC"))}));
    auto cubit = std::make_shared<ChequesCubit>(backend.cashBank, backend.bus);
    // Runs the load to its end, so the state can be read below without a further wait.
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, GetParam().error.isEmpty() ? LoadStatus::success : LoadStatus::failure);
    EXPECT_EQ(cubit->state().error.value_or(QString()), GetParam().error);
    if (GetParam().error.isEmpty()) {
        EXPECT_EQ(cubit->state().txns.size(), 1);
        EXPECT_EQ(cubit->state().accounts.size(), 1);
    }
    cubit->close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChequesLoad,
    testing::Values(FailureCase {"BothAnswer", false, false, QString()},
                    FailureCase {"ChequesFail", true, false, QStringLiteral("Cheques down")},
                    FailureCase {"AccountsFail", false, true, QStringLiteral("Accounts down")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MoneyListTest, CashLoadsItsBalanceAndAFailedReloadKeepsIt)
{
    // The balance is not 0, so a value that was really loaded, and later kept, can be told from an
    // unset one.
    backend.service.on(
        "GET", QStringLiteral("/cash-in-hand"),
        FakeAnswer::json(QJsonObject {
            {QStringLiteral("balance"), -250},
            {QStringLiteral("transactions"),
             QJsonArray {MoneyBackend::txn(QStringLiteral("adjustment"), QStringLiteral("x"), -250)}}}));
    auto cubit = std::make_shared<CashCubit>(backend.cashBank, backend.bus);
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().balance, -250);
    backend.service.on("GET", QStringLiteral("/cash-in-hand"),
                       FakeAnswer::error(500, QStringLiteral("Down")));
    // The second load meets the 500: the status turns to failure while the balance and the row of
    // the first load stay.
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    EXPECT_EQ(cubit->state().balance, -250);
    EXPECT_EQ(cubit->state().txns.size(), 1);
    cubit->close();
}

TEST_F(MoneyListTest, ADeletedAdjustmentReloadsThroughTheAccountsNotice)
{
    backend.service.on("GET", QStringLiteral("/cash-in-hand"),
                       FakeAnswer::json(QJsonObject {{QStringLiteral("balance"), 0},
                                                     {QStringLiteral("transactions"), QJsonArray {}}}));
    backend.service.on("DELETE", QStringLiteral("/fund-adjustments/x"), FakeAnswer::bare(204));
    auto cubit = std::make_shared<CashCubit>(backend.cashBank, backend.bus);
    test::runTask(cubit->load());
    // The first load has already asked for /cash-in-hand. Without clearing the record, the wait
    // below would be met at once and prove nothing.
    backend.service.clearRequests();
    test::runTask(cubit->deleteAdjustment(QStringLiteral("x")));
    // The reload is set off by the notice and not awaited through the delete's task, so its
    // request is waited for separately.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !backend.service.requestsTo("GET", QStringLiteral("/cash-in-hand")).isEmpty(); }));
    cubit->close();
}

// ---- the cheque rows: status and action by amount and status ----

struct RowCase
{
    const char *name;
    double amount;
    QJsonValue status;
    QString shown;
    // The object name of the button expected in the cell.
    QString action;
};

class ChequeRow : public MoneyListTest, public testing::WithParamInterface<RowCase>
{ };

TEST_P(ChequeRow, ShowsItsStatusAndAction)
{
    // Both lists are empty, so the row under test comes only from the test and not from the
    // service.
    backend.service.on("GET", QStringLiteral("/cheques"), FakeAnswer::json(QJsonArray {}));
    backend.service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(QJsonArray {}));
    backend.service.on("POST", QStringLiteral("/cheques/payment_in/p1/reopen"),
                       FakeAnswer::json(QJsonObject {}));
    ChequesScreen screen(CashBankDeps {backend.cashBank, backend.bus, backend.dialogs, {}, {}});
    const MoneyTxn row =
        MoneyTxn::fromJson(cheque(QStringLiteral("p1"), GetParam().amount, GetParam().status));
    // The test owns the cell. Being declared after the screen, it is destroyed before it.
    std::unique_ptr<QWidget> cell(screen.statusCell(row));
    EXPECT_EQ(cell->findChild<QLabel *>(QStringLiteral("status"))->text(), GetParam().shown);
    auto *button = cell->findChild<QPushButton *>(GetParam().action);
    ASSERT_NE(button, nullptr);
    // Re-open sends its request on the click itself, whereas a deposit or withdrawal goes through
    // a dialog first, so only this action is followed to the service here.
    if (GetParam().action == QStringLiteral("Re-open")) {
        button->click();
        ASSERT_TRUE(test::waitUntil([&] {
            return !backend.service.requestsTo("POST", QStringLiteral("/cheques/payment_in/p1/reopen"))
                        .isEmpty();
        }));
    }
}

// For an open cheque the amount picks the action: 100 and 0 give Deposit, -100 gives Withdraw. A
// cheque that is not open offers Re-open whatever its sign, so -5 with no status shows Closed and
// Re-open and not Withdraw.
INSTANTIATE_TEST_SUITE_P(Cases, ChequeRow,
                         testing::Values(RowCase {"ReceivedOpen", 100, QStringLiteral("open"),
                                                  QStringLiteral("Open"), QStringLiteral("Deposit")},
                                         RowCase {"ZeroOpen", 0, QStringLiteral("open"),
                                                  QStringLiteral("Open"), QStringLiteral("Deposit")},
                                         RowCase {"GivenOpen", -100, QStringLiteral("open"),
                                                  QStringLiteral("Open"), QStringLiteral("Withdraw")},
                                         RowCase {"Closed", 100, QStringLiteral("closed"),
                                                  QStringLiteral("Closed"), QStringLiteral("Re-open")},
                                         RowCase {"NoStatus", -5, QJsonValue(QJsonValue::Undefined),
                                                  QStringLiteral("Closed"), QStringLiteral("Re-open")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MoneyListTest, WithoutABankAccountDepositOnlyTellsTheUser)
{
    backend.service.on(
        "GET", QStringLiteral("/cheques"),
        FakeAnswer::json(QJsonArray {cheque(QStringLiteral("p1"), 100, QStringLiteral("open"))}));
    backend.service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(QJsonArray {}));
    ChequesScreen screen(CashBankDeps {backend.cashBank, backend.bus, backend.dialogs, {}, {}});
    screen.resize(1200, 700);
    screen.show();
    // The screen starts its load by itself. Waiting for success makes sure that the empty account
    // list is the service's answer and not a list still to come.
    ASSERT_TRUE(test::waitUntil([&] { return screen.holder().state().status == LoadStatus::success; }));
    screen.depositOrWithdraw(screen.holder().state().txns.first());
    EXPECT_EQ(currentNoticeText(&screen),
              QStringLiteral("Add a bank account first (Cash & Bank → Bank Accounts)."));
    // The notice is all that may happen: no dialog opens and no deposit is sent.
    EXPECT_TRUE(screen.findChildren<QDialog *>().isEmpty());
    EXPECT_TRUE(
        backend.service.requestsTo("POST", QStringLiteral("/cheques/payment_in/p1/deposit")).isEmpty());
}

// Enter on a row's "Deposit" presses that button alone: the row's payment does not open under the dialog.
TEST_F(MoneyListTest, EnterOnARowsDepositOpensOnlyTheDepositDialog)
{
    backend.service.on(
        "GET", QStringLiteral("/cheques"),
        FakeAnswer::json(QJsonArray {cheque(QStringLiteral("p1"), 100, QStringLiteral("open"))}));
    backend.service.on(
        "GET", QStringLiteral("/bank-accounts"),
        FakeAnswer::json(QJsonArray {MoneyBackend::account(QStringLiteral("b"), QStringLiteral("HDFC"))}));
    // If Enter also reached the row, the payment would be asked for at this path. The test ends by
    // checking that no such request was made.
    backend.service.on("GET", QStringLiteral("/payments/p1"), FakeAnswer::error(404, QStringLiteral("gone")));
    test::ProgramKeys keys;
    int paymentsOpened = 0;
    MoneyTxnLinks links;
    links.payments = &backend.payments;
    links.openPayment = [&paymentsOpened](QWidget *, const Payment &) {
        ++paymentsOpened;
    };
    // Declared after the counter and the links, so it is destroyed first and takes the screen with
    // it. The lambda's reference to the counter therefore stays valid for as long as the screen
    // can call it.
    QWidget window;
    window.resize(1300, 800);
    auto *screen =
        new ChequesScreen(CashBankDeps {backend.cashBank, backend.bus, backend.dialogs, {}, links}, &window);
    screen->resize(1300, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    // Keyboard focus belongs to the active window, so the focus is moved only after the activation
    // has come through.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QPushButton *deposit = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The button exists only once the rows have arrived and the cells are made, so it is
        // looked up again on each try.
        deposit = screen->findChild<QPushButton *>(QStringLiteral("Deposit"));
        return deposit && deposit->isVisible();
    }));
    auto *table = screen->findChild<PagedDataTable *>();
    ASSERT_NE(table, nullptr);
    // The row is chosen with the arrows, then Tab goes to its buttons.
    QTableView *view = table->tableView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    // Tab passes over a button that takes no focus, so the test waits until this one does before
    // it starts pressing Tab.
    ASSERT_TRUE(test::waitUntil([&] { return deposit->focusPolicy() != Qt::NoFocus; }));
    // Stops as soon as the button has the focus. The limit of six keeps a lost focus from looping
    // for ever, and the assertion after the loop decides whether the button was reached.
    for (int i = 0; i < 6 && QApplication::focusWidget() != deposit; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), deposit);

    QTest::keyClick(deposit, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QDialog *>() != nullptr; }));
    // Lets any request that the key press set off be recorded first; otherwise the checks for no
    // payment could pass too early.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(screen->findChild<QDialog *>()->windowTitle(), QStringLiteral("Deposit Cheque"));
    EXPECT_TRUE(backend.service.requestsTo("GET", QStringLiteral("/payments/p1")).isEmpty());
    EXPECT_EQ(paymentsOpened, 0);
}

// Shift+F10 and the menu key open the chosen cheque's row menu, as on the other lists: it offers what the
// row's buttons do, and its "Deposit" opens the deposit dialog as the button does.
TEST_F(MoneyListTest, TheMenuKeysOpenTheChequesRowMenu)
{
    backend.service.on(
        "GET", QStringLiteral("/cheques"),
        FakeAnswer::json(QJsonArray {cheque(QStringLiteral("p1"), 100, QStringLiteral("open"))}));
    backend.service.on(
        "GET", QStringLiteral("/bank-accounts"),
        FakeAnswer::json(QJsonArray {MoneyBackend::account(QStringLiteral("b"), QStringLiteral("HDFC"))}));
    test::ProgramKeys keys;
    test::PageInWindow shown;
    auto *screen =
        shown.show(new ChequesScreen(CashBankDeps {backend.cashBank, backend.bus, backend.dialogs, {}, {}}));
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QPushButton *>(QStringLiteral("Deposit")); }));
    QTableView *view = screen->findChild<PagedDataTable *>()->tableView();
    view->setFocus();
    // Puts the current cell on a row, since the menu keys act on the chosen row.
    QTest::keyClick(view, Qt::Key_Home);
    test::expectTheMenuKeysOpenTheRowsMenu(view, {QStringLiteral("Deposit"), QStringLiteral("Open")});
    // A fatal failure inside the helper returns only from the helper, so the test has to stop
    // itself here.
    if (testing::Test::HasFatalFailure())
        return;
    QDialog *dialog = nullptr;
    // The assignment inside the condition keeps the dialog that was found for the checks below.
    ASSERT_TRUE(
        test::waitUntil([&] { return (dialog = screen->findChild<QDialog *>()) && dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Deposit Cheque"));
    // Closes the dialog without saving.
    dialog->reject();
}

// Deposit on an open cheque, Ctrl+S in its dialog: the list is drawn again with the cheque closed, and the
// focus is on that cheque's row (its "Re-open"), not on the chrome around the page.
TEST_F(MoneyListTest, AfterDepositingAChequeTheFocusIsOnItsRow)
{
    // p0 is closed from the start and so has a "Re-open" button of its own. After the deposit the
    // button's name alone cannot tell the two rows apart, which is why the test ends by reading
    // the key of the focused row.
    backend.service.on(
        "GET", QStringLiteral("/cheques"),
        FakeAnswer::json(QJsonArray {cheque(QStringLiteral("p0"), 50, QStringLiteral("closed")),
                                     cheque(QStringLiteral("p1"), 100, QStringLiteral("open"))}));
    backend.service.on(
        "GET", QStringLiteral("/bank-accounts"),
        FakeAnswer::json(QJsonArray {MoneyBackend::account(QStringLiteral("b"), QStringLiteral("HDFC"))}));
    backend.service.on("POST", QStringLiteral("/cheques/payment_in/p1/deposit"),
                       FakeAnswer::json(QJsonObject {}));
    test::ProgramKeys keys;
    test::PageInWindow shown;
    auto *screen =
        shown.show(new ChequesScreen(CashBankDeps {backend.cashBank, backend.bus, backend.dialogs, {}, {}}));
    // The table makes its cell widgets again as its rows change; the ones it replaced go when the event
    // loop turns, as in the program.
    QPushButton *deposit = nullptr;
    // Finds the live "Deposit" button and tells whether Tab can reach it. The pointer is fetched
    // anew on each call, because the table may have deleted the button found before.
    const auto depositShown = [&] {
        // Deletes at once the widgets that wait for deferred deletion, so findChild cannot return
        // a button the table has already replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        deposit = screen->findChild<QPushButton *>(QStringLiteral("Deposit"));
        return deposit && deposit->isVisible() && deposit->focusPolicy() != Qt::NoFocus;
    };
    ASSERT_TRUE(test::waitUntil([&] { return screen->findChild<QPushButton *>(QStringLiteral("Deposit")); }));
    QTableView *view = screen->findChild<PagedDataTable *>()->tableView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    ASSERT_TRUE(test::waitUntil(depositShown));
    // As many as eight Tabs are allowed; the assertion below fails if the button was not reached
    // by then.
    for (int i = 0; i < 8 && QApplication::focusWidget() != deposit; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), deposit);

    QTest::keyClick(deposit, Qt::Key_Return);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (dialog = screen->findChild<QDialog *>()) && dialog->isVisible(); }));
    // Swapped while the dialog is open and before the save, so the reload that follows the deposit
    // already reads p1 as closed. Swapped later, that reload could still bring the open cheque
    // back.
    backend.service.on(
        "GET", QStringLiteral("/cheques"),
        FakeAnswer::json(QJsonArray {cheque(QStringLiteral("p0"), 50, QStringLiteral("closed")),
                                     cheque(QStringLiteral("p1"), 100, QStringLiteral("closed"))}));
    QApplication::setActiveWindow(dialog);
    // The key below goes to the application's focus widget, which lies in the dialog only once the
    // dialog is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Both must be gone: the dialog closes when the save is through, and the last "Deposit" goes
    // when the list is drawn again with p1 closed.
    ASSERT_TRUE(test::waitUntil([&] {
        return !screen->findChild<QDialog *>()
            && !screen->findChild<QPushButton *>(QStringLiteral("Deposit"));
    }));
    ASSERT_TRUE(backend.service.settle());
    ASSERT_TRUE(test::waitUntil([&] {
        return shown.focusInPage() && QApplication::focusWidget()->objectName() == QStringLiteral("Re-open");
    })) << qPrintable(test::describeFocus());
    QWidget *focus = QApplication::focusWidget();
    QString row;
    // Looks for the cell widget that contains the focused button and takes the key from the first
    // column of its row. Cells without a widget give null and are skipped. If no cell matches, row
    // stays empty and the check below fails.
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (QWidget *cell = view->indexWidget(view->model()->index(r, c));
                cell && cell->isAncestorOf(focus))
                row = view->model()->index(r, 0).data(TableRoles::key).toString();
        }
    }
    // The slashes make the id match as a whole: p0's key does not pass, nor would that of an id
    // such as p10.
    EXPECT_TRUE(row.contains(QStringLiteral("/p1/"))) << qPrintable(row);
}

TEST_F(MoneyListTest, AGivenChequeIsWithdrawnThroughTheDepositPathWithTheOnlyAccount)
{
    backend.service.on("POST", QStringLiteral("/cheques/payment_out/p2/deposit"),
                       FakeAnswer::json(QJsonObject {}));
    QWidget page;
    page.show();
    MoneyTxn given = MoneyTxn::fromJson(cheque(QStringLiteral("p2"), -300, QStringLiteral("open")));
    // cheque() builds payment_in rows, so the source is set by hand. It becomes part of the
    // request path, /cheques/payment_out/p2/deposit, while the negative amount is what makes the
    // row a withdrawal.
    given.source = QStringLiteral("payment_out");
    const QList<BankAccount> one {
        BankAccount::fromJson(MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC")))};
    // The test presses Save without choosing an account, and the request below still names account
    // a: with a single account the dialog has it chosen already.
    QDialog *dialog = showChequeDepositDialog(&page, backend.cashBank, given, one);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Withdraw Cheque"));
    EXPECT_EQ(dialog->findChild<QComboBox *>()->accessibleName(), QStringLiteral("Withdraw From"));
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Save"))
            b->click();
    }
    ASSERT_TRUE(test::waitUntil([&] {
        return !backend.service.requestsTo("POST", QStringLiteral("/cheques/payment_out/p2/deposit"))
                    .isEmpty();
    }));
    // The whole body is compared, so bankAccountId must be its only key. The wait above makes sure
    // there is a first request to read.
    EXPECT_EQ(backend.service.requestsTo("POST", QStringLiteral("/cheques/payment_out/p2/deposit"))
                  .first()
                  .json()
                  .toObject(),
              (QJsonObject {{QStringLiteral("bankAccountId"), QStringLiteral("a")}}));
}

TEST_F(MoneyListTest, WithTwoAccountsSaveWithoutAChoiceSendsNothing)
{
    QWidget page;
    page.show();
    // An amount of 0 counts as received, so the dialog's title is the deposit one.
    const MoneyTxn received = MoneyTxn::fromJson(cheque(QStringLiteral("p1"), 0, QStringLiteral("open")));
    const QList<BankAccount> two {
        BankAccount::fromJson(MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC"))),
        BankAccount::fromJson(MoneyBackend::account(QStringLiteral("b"), QStringLiteral("SBI")))};
    // With two accounts the dialog chooses neither for the user, so Save stops at its own check
    // and shows the notice.
    QDialog *dialog = showChequeDepositDialog(&page, backend.cashBank, received, two);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Deposit Cheque"));
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Save"))
            b->click();
    }
    // Gives a request sent by mistake the time to be recorded before the record is checked.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(currentNoticeText(dialog), QStringLiteral("Select the bank account"));
    // No screen or cubit is made in this test, so no load adds requests and the whole record must
    // be empty.
    EXPECT_TRUE(backend.service.requests().isEmpty());
}

} // namespace
} // namespace orvane

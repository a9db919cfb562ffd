/*
 * Drives the bank accounts screen, the bank account dialog and the cash in hand screen in real
 * windows, with keys, clicks and resizes. Each test first gives the fake backend its answers, then
 * shows the widgets and waits for the loads to arrive before it looks at anything. Focus tests
 * also need an active window, since key presses are sent to whichever widget holds the focus.
 * Window width matters as well: at 1300 the account list and its detail stand side by side, at 800
 * one takes the place of the other.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "features/cash_bank/bank_account_dialog.h"
#include "features/cash_bank/bank_accounts_bloc.h"
#include "features/cash_bank/bank_accounts_screen.h"
#include "features/cash_bank/cash_cubit.h"
#include "features/cash_bank/cash_in_hand_screen.h"
#include "features/cash_bank/money_list_page.h"
#include "features/cash_bank/money_txn_table.h"
#include "money_backend.h"
#include "shared/design/app_text.h"
#include "shared/info_field.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "support/drawn_icon.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::MoneyBackend;

// The tests declare the backend before the window, so it outlives the screen built on these parts.
// The last two parts stay empty, as nothing here needs them.
CashBankDeps depsOf(MoneyBackend &backend)
{
    return CashBankDeps {backend.cashBank, backend.bus, backend.dialogs, {}, {}};
}

// The bank accounts screen shown in a window, with the program's keyboard handling installed.
struct KeyedBankScreen
{
    // No layout joins the window and the screen, so both are given their size by hand. The window
    // is made active because the tests move the focus and send keys to it.
    explicit KeyedBankScreen(MoneyBackend &backend)
    {
        shortcuts.setEnterNavigation(&enter);
        shortcuts.install();
        window.resize(1300, 800);
        screen = new BankAccountsScreen(depsOf(backend), &window);
        screen->resize(1300, 800);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // The order of these members matters. They are destroyed from the last to the first: the
    // window with its screen, then the shortcuts, then the Enter navigation that the shortcuts
    // were given a pointer to.
    EnterKeyNavigation enter;
    KeyboardShortcuts shortcuts;
    QWidget window;
    // Owned by the window as its child, so it is not deleted here.
    BankAccountsScreen *screen = nullptr;
};

TEST(BankAccountsScreenTest, EnterOnAnAccountShowsItsDetailAndTransactions)
{
    MoneyBackend backend;
    // Account "b" differs from "a" in two ways that the test looks for: a balance below 0 and an
    // IFSC, which adds a second field to the detail.
    QJsonObject detailed = MoneyBackend::account(QStringLiteral("b"), QStringLiteral("SBI Savings"), -20);
    detailed.insert(QStringLiteral("ifsc"), QStringLiteral("SBIN0001234"));
    backend.service.on(
        "GET", QStringLiteral("/bank-accounts"),
        FakeAnswer::json(
            QJsonArray {MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC"), 10), detailed}));
    backend.service.on("GET", QStringLiteral("/bank-accounts/a/transactions"),
                       FakeAnswer::json(QJsonArray {}));
    backend.service.on("GET", QStringLiteral("/bank-accounts/b/transactions"),
                       FakeAnswer::json(QJsonArray {
                           MoneyBackend::txn(QStringLiteral("opening"), QStringLiteral("b"), -20)}));
    QWidget window;
    window.resize(1300, 800);
    auto *screen = new BankAccountsScreen(depsOf(backend), &window);
    screen->resize(1300, 800);
    window.show();
    // The detail is there without a choice being made, because the first account is selected on
    // loading.
    ASSERT_TRUE(test::waitUntil([&] { return screen->accountRows().size() == 2 && screen->detail(); }));
    // The first account, without bank details, shows its balance alone.
    EXPECT_EQ(screen->detail()->findChildren<InfoField *>().size(), 1);

    QPushButton *second = screen->accountRows().at(1);
    // The row is focused and sent Return, not clicked, so this covers the keyboard's way of
    // choosing an account.
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Return);
    // Waits for the selection and the table together, since the transactions come from a request
    // of their own.
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen->txnTable() && screen->holder().state().selectedId == QStringLiteral("b"); }));
    EXPECT_EQ(screen->detail()->findChildren<InfoField *>().size(), 2); // Balance and IFSC
    // A balance below 0 keeps its minus, in the list and in the detail, as the dashboard shows it.
    QStringList rowTexts;
    for (QLabel *label : second->findChildren<QLabel *>())
        rowTexts << label->text();
    EXPECT_TRUE(rowTexts.contains(QStringLiteral("-₹ 20.00"))) << rowTexts.join(u'|').toStdString();
    // The balance is the first field of the detail, ahead of the IFSC.
    EXPECT_EQ(screen->detail()->findChildren<InfoField *>().first()->value(), QStringLiteral("-₹ 20.00"));
    EXPECT_EQ(screen->txnTable()->txns().size(), 1);
    // An opening balance is not a record that can be opened, edited or deleted from its row.
    EXPECT_TRUE(screen->txnTable()->actionsOf(screen->txnTable()->txns().first()).isEmpty());
}

// The accounts are one Tab stop: Tab enters the list on the chosen account and leaves it at once, the
// arrows walk the rows, and Tab back in returns to the row last walked to.
TEST(BankAccountsScreenTest, TheAccountListIsOneTabStopWalkedWithTheArrows)
{
    MoneyBackend backend;
    QJsonArray accounts;
    // Makes accounts named A, B and C with the ids a, b and c, and an empty transaction list for
    // each, so any of them can be selected.
    for (const char *id : {"a", "b", "c"}) {
        accounts << MoneyBackend::account(QLatin1StringView(id), QLatin1StringView(id).toString().toUpper(),
                                          10);
        backend.service.on("GET", QStringLiteral("/bank-accounts/%1/transactions").arg(QLatin1StringView(id)),
                           FakeAnswer::json(QJsonArray {}));
    }
    backend.service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(accounts));
    KeyedBankScreen keyed(backend);
    auto *screen = keyed.screen;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&keyed.window));
    ASSERT_TRUE(test::waitUntil([&] { return screen->accountRows().size() == 3 && screen->detail(); }));
    const auto rows = screen->accountRows();
    // Sends the key to the widget that has the focus at that moment, so each press carries on from
    // where the last one ended.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, held);
    };
    auto *search = screen->findChild<QLineEdit *>();
    ASSERT_NE(search, nullptr);
    search->setFocus();
    // Starts from the search box and allows six presses, so a broken Tab order fails the check
    // below instead of looping without end.
    for (int i = 0; i < 6 && !rows.contains(QApplication::focusWidget()); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), rows.at(0)) << "Tab reaches the chosen account";
    press(Qt::Key_Tab);
    EXPECT_FALSE(rows.contains(QApplication::focusWidget())) << "and the next Tab leaves the list";
    // Qt delivers Shift+Tab as the key Backtab with Shift held, so both are sent.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), rows.at(0));

    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), rows.at(1));
    press(Qt::Key_Down);
    press(Qt::Key_Down); // the last row keeps the focus
    EXPECT_EQ(QApplication::focusWidget(), rows.at(2));
    // From the last row one step up gives the middle row. Stopping there tells "the row last
    // walked to" apart from the chosen account, which is the first.
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), rows.at(1));
    press(Qt::Key_Tab);
    QWidget *after = QApplication::focusWidget();
    EXPECT_FALSE(rows.contains(after)) << "Tab leaves the list from any row";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), rows.at(1)) << "Shift+Tab comes back to the row walked to";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(rows.contains(QApplication::focusWidget())) << "and Shift+Tab leaves it upwards too";
    // Comes back to the middle row, so End has a row to move: from index 1 to index 2.
    press(Qt::Key_Tab);
    press(Qt::Key_End);
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == rows.at(2); }))
        << "End still finds the last row";
}

// From the keyboard alone: Tab from the account reaches "Deposit / Withdraw", which Space and Enter open,
// and on through the transactions, whose table lets Tab and Shift+Tab out again.
TEST(BankAccountsScreenTest, TabReachesDepositWithdrawAndPassesThroughTheTransactions)
{
    MoneyBackend backend;
    backend.service.on("GET", QStringLiteral("/bank-accounts"),
                       FakeAnswer::json(QJsonArray {
                           MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC"), 10)}));
    // Both rows are opening balances, which offer no actions, so there are no row buttons to stop
    // at inside the table.
    backend.service.on(
        "GET", QStringLiteral("/bank-accounts/a/transactions"),
        FakeAnswer::json(QJsonArray {MoneyBackend::txn(QStringLiteral("opening"), QStringLiteral("a"), 10),
                                     MoneyBackend::txn(QStringLiteral("opening"), QStringLiteral("a"), 5)}));
    KeyedBankScreen keyed(backend);
    auto *screen = keyed.screen;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&keyed.window));
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen->detail() && screen->txnTable() && screen->txnTable()->table(); }));
    // Presses the key until the target has the focus, twelve times at most, and tells whether it
    // got there. It presses nothing if the target already has the focus.
    const auto tabTo = [](QWidget *target, Qt::Key key = Qt::Key_Tab) {
        for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), key,
                            key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return QApplication::focusWidget() == target;
    };
    screen->accountRows().first()->setFocus();
    // The button is found by its object name, which is the same as its caption.
    auto *deposit = screen->detail()->findChild<QPushButton *>(QStringLiteral("Deposit / Withdraw"));
    ASSERT_TRUE(tabTo(deposit));
    // Both keys go through the same steps, and the trace names the one that failed.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Enter");
        // The menu runs its own loop: look at it from inside and close it.
        int offered = -1;
        // Set before the key is pressed, because the press may not return until the menu is
        // closed. If no menu is open after 50 ms, offered stays at -1 and the check below fails.
        QTimer::singleShot(50, [&offered] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                offered = int(menu->actions().size());
                menu->close();
            }
        });
        QTest::keyClick(deposit, key);
        EXPECT_TRUE(test::waitUntil([&offered] { return offered > 0; })) << "the kinds' menu opened";
        // The closed menu gives the window back its activation, as a window manager does.
        QApplication::setActiveWindow(&keyed.window);
        // The next key in the loop, and the tabbing after it, start from this button.
        deposit->setFocus();
    }
    QTableView *view = screen->txnTable()->table()->tableView();
    ASSERT_TRUE(tabTo(view)) << "Tab goes on into the transactions";
    // A table view can keep Tab for moving between its cells, which would trap the keyboard. One
    // press has to leave it.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), view);
    view->setFocus();
    ASSERT_TRUE(tabTo(deposit, Qt::Key_Backtab)) << "and Shift+Tab back out to the account's buttons";
}

// Shift+Tab from what follows the page back into the transactions: every stop on the way shows where the
// keys are, so the user is never blind for a press.
TEST(BankAccountsScreenTest, EveryStopBackIntoTheTransactionsShowsTheFocus)
{
    MoneyBackend backend;
    backend.service.on("GET", QStringLiteral("/bank-accounts"),
                       FakeAnswer::json(QJsonArray {
                           MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC"), 10)}));
    // Mixes rows with an Open action, the sale and the expense, with an opening row that has none.
    backend.service.on("GET", QStringLiteral("/bank-accounts/a/transactions"),
                       FakeAnswer::json(QJsonArray {
                           MoneyBackend::txn(QStringLiteral("sale"), QStringLiteral("s1"), 10),
                           MoneyBackend::txn(QStringLiteral("opening"), QStringLiteral("a"), 5),
                           MoneyBackend::txn(QStringLiteral("expense"), QStringLiteral("e1"), -3)}));
    const test::ProgramLook look;
    QWidget window;
    window.resize(1070, 640);
    // Here a layout sizes the screen and leaves room below it for the button that the walk starts
    // from.
    auto *layout = new QVBoxLayout(&window);
    auto *screen = new BankAccountsScreen(depsOf(backend), &window);
    layout->addWidget(screen, 1);
    auto *after = new QPushButton(QStringLiteral("Menu"), &window); // the header's first button
    layout->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen->detail() && screen->txnTable() && screen->txnTable()->table(); }));
    // Lets pending layout and painting finish, so the first picture does not differ from the next
    // for reasons other than the focus.
    QCoreApplication::processEvents();
    QTableView *view = screen->txnTable()->table()->tableView();
    // Given the Tab reason, so the button takes the focus as it would from the keyboard.
    after->setFocus(Qt::TabFocusReason);
    QImage before = window.grab().toImage();
    QStringList blind;
    // Ten presses at most. The check after the loop tells whether the table was reached or the
    // presses ran out.
    for (int i = 0; i < 10 && QApplication::focusWidget() != view; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget *stop = QApplication::focusWidget();
        ASSERT_NE(stop, nullptr);
        const QImage now = window.grab().toImage();
        // Two equal pictures of the whole window mean that the press moved the focus without any
        // visible sign. The stop is noted by class and object name, and the walk goes on, so one
        // run lists all such stops.
        if (now == before)
            blind << QString(QString::fromLatin1(stop->metaObject()->className()) + u' '
                             + stop->objectName());
        // Each stop is compared with the one before it, not with the starting picture.
        before = now;
    }
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_TRUE(blind.isEmpty()) << blind.join(QStringLiteral(", ")).toStdString();
}

// Two bank accounts, HDFC ("a") and SBI ("b"), neither with transactions.
void givenTwoAccounts(MoneyBackend &backend)
{
    backend.service.on(
        "GET", QStringLiteral("/bank-accounts"),
        FakeAnswer::json(QJsonArray {MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC")),
                                     MoneyBackend::account(QStringLiteral("b"), QStringLiteral("SBI"))}));
    // The first account is loaded without being chosen and the second once a test selects it, so
    // both need an answer.
    backend.service.on("GET", QStringLiteral("/bank-accounts/a/transactions"),
                       FakeAnswer::json(QJsonArray {}));
    backend.service.on("GET", QStringLiteral("/bank-accounts/b/transactions"),
                       FakeAnswer::json(QJsonArray {}));
}

TEST(BankAccountsScreenTest, NarrowTheDetailStandsInPlaceOfTheListUntilBack)
{
    MoneyBackend backend;
    givenTwoAccounts(backend);
    QWidget window;
    // Narrow enough for the screen to show one part at a time.
    window.resize(800, 700);
    auto *screen = new BankAccountsScreen(depsOf(backend), &window);
    screen->resize(800, 700);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->accountRows().size() == 2; }));
    QPushButton *sbi = screen->accountRows().at(1);
    // The detail already exists at this point but is hidden. isVisibleTo asks about the widgets
    // between it and the window, and does not depend on the window being on screen.
    EXPECT_FALSE(screen->detail()->isVisibleTo(&window)); // the list alone
    sbi->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().selectedId == QStringLiteral("b"); }));
    EXPECT_TRUE(screen->detail()->isVisibleTo(&window));
    // The list is hidden, not merely covered, while the detail is shown.
    EXPECT_FALSE(sbi->isVisibleTo(&window));
    // Goes back by calling the screen directly, so the button or key that a user would press is
    // not covered here.
    screen->closeNarrowDetail();
    EXPECT_TRUE(screen->accountRows().at(1)->isVisibleTo(&window));
}

// A window made narrow while the accounts show beside their detail shows the list alone, as a narrow window
// opens it, and the keyboard stays on the page.
TEST(BankAccountsScreenTest, AWindowMadeNarrowShowsTheListAloneAndKeepsTheKeyboard)
{
    MoneyBackend backend;
    givenTwoAccounts(backend);
    KeyedBankScreen shown(backend);
    BankAccountsScreen *screen = shown.screen;
    // Waits for the transactions as well as the accounts, so a late answer does not change the
    // page in the middle of the resize.
    ASSERT_TRUE(test::waitUntil([&] {
        return screen->accountRows().size() == 2 && screen->holder().state().txnStatus == LoadStatus::success;
    }));
    QCoreApplication::processEvents();
    // Puts the focus in the list, on a row that is not the selected one, to see what becomes of it
    // when the layout changes.
    screen->accountRows().at(1)->setFocus();
    ASSERT_TRUE(screen->detail()->isVisibleTo(&shown.window));
    // Beside the detail the list is a column of at most 320 pixels. This is the starting point for
    // the width check after the resize.
    ASSERT_LE(screen->accountRows().at(1)->width(), 320);

    // The screen has to be resized too, as it does not follow its window without a layout.
    shown.window.resize(800, 700);
    screen->resize(800, 700);
    // Either outcome counts as the list alone: the detail removed or the detail hidden.
    ASSERT_TRUE(
        test::waitUntil([&] { return !screen->detail() || !screen->detail()->isVisibleTo(&shown.window); }));
    ASSERT_EQ(screen->accountRows().size(), 2);
    EXPECT_TRUE(screen->accountRows().at(1)->isVisibleTo(&shown.window));
    QCoreApplication::processEvents();
    // More than 600 of the 800 pixels can't be the old column of 320, so the list has really been
    // laid out anew.
    EXPECT_GT(screen->accountRows().at(1)->width(), 600) << "the list takes the window's width";
    // Asks for the focus to be somewhere on the page, not on a particular row.
    EXPECT_TRUE(screen->isAncestorOf(QApplication::focusWidget()));
}

// Enter on the last box shown saves the new account: "Opening Balance" while the more fields are hidden, and
// once they are shown it goes on to "Account Number" instead.
TEST(BankAccountDialogTest, EnterOnTheLastBoxShownSavesOrGoesOnToTheMoreFields)
{
    MoneyBackend backend;
    backend.service.on("POST", QStringLiteral("/bank-accounts"),
                       FakeAnswer::json(MoneyBackend::account(QStringLiteral("n"), QStringLiteral("SBI"))));
    // Declared before the shortcuts that point to it, so it is destroyed after them.
    EnterKeyNavigation enter;
    KeyboardShortcuts shortcuts;
    shortcuts.setEnterNavigation(&enter);
    shortcuts.install();
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    // Types into the focused box and then presses the key there, so a wrong focus shows up as text
    // in the wrong box.
    const auto type = [](const QString &text, Qt::Key then) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), then);
    };

    // Held by QPointer because a dialog may be deleted once it closes, and the pointer then turns
    // null instead of dangling.
    QPointer<BankAccountDialog> more = showBankAccountForm(&window, backend.cashBank);
    // Typing must wait until the name box has the focus, or the text would go elsewhere.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == more->nameBox(); }));
    // Shows the further fields, which makes "Opening Balance" no longer the last box.
    more->moreButton()->click();
    more->openingBox()->setFocus();
    type(QStringLiteral("500"), Qt::Key_Return);
    EXPECT_TRUE(more->detailBoxes()->isAncestorOf(QApplication::focusWidget()));
    // Enter moved on without saving. It also means that the request read at the end can only come
    // from the second dialog.
    EXPECT_TRUE(backend.service.requestsTo("POST", QStringLiteral("/bank-accounts")).isEmpty());
    // Closes the first dialog without saving, so the second one can take the focus.
    more->reject();

    QPointer<BankAccountDialog> dialog = showBankAccountForm(&window, backend.cashBank);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == dialog->nameBox(); }));
    // With the further fields hidden there are two boxes: Enter goes from the name to the opening
    // balance, and from there it saves.
    type(QStringLiteral("SBI"), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), dialog->openingBox());
    type(QStringLiteral("1000"), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !backend.service.requestsTo("POST", QStringLiteral("/bank-accounts")).isEmpty(); }));
    const QJsonObject sent =
        backend.service.requestsTo("POST", QStringLiteral("/bank-accounts")).first().json().toObject();
    EXPECT_EQ(sent.value(QStringLiteral("name")).toString(), QStringLiteral("SBI"));
    EXPECT_EQ(sent.value(QStringLiteral("openingBalance")).toDouble(), 1000);
}

TEST(CashInHandScreenTest, ShowsTheBalanceInColourAndTheEmptyView)
{
    MoneyBackend backend;
    // Held back for 100 ms, so the header can be read before the answer arrives.
    backend.service.on("GET", QStringLiteral("/cash-in-hand"),
                       FakeAnswer::json(QJsonObject {{QStringLiteral("balance"), -75},
                                                     {QStringLiteral("transactions"), QJsonArray {}}})
                           .after(100));
    QWidget window;
    window.resize(1300, 800);
    auto *screen = new CashInHandScreen(depsOf(backend), &window);
    window.show();
    // While the first load runs the header shows 0 in green.
    EXPECT_EQ(screen->balanceLabel()->text(), QStringLiteral("₹ 0.00"));
    // A balance of 0 takes the positive style, so the negative one seen after the load comes from
    // the answer's -75.
    EXPECT_TRUE(AppText::has(screen->balanceLabel(), AppText::Role::positive));
    // Waits for the load itself and not for the label's text, so a wrong text fails in the check
    // below with both values shown.
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().status == LoadStatus::success; }));
    EXPECT_EQ(screen->balanceLabel()->text(), QStringLiteral("-₹ 75.00"));
    EXPECT_TRUE(AppText::has(screen->balanceLabel(), AppText::Role::negative));
    // With no transactions there is nothing to export, so the menu is hidden and the page makes no
    // table at all.
    EXPECT_FALSE(screen->page()->exportMenu()->isVisible());
    EXPECT_EQ(screen->page()->table(), nullptr);
}

} // namespace
} // namespace orvane

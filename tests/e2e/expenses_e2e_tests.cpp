/*
 * Drives one expense through the running program's screens and checks each step against what the
 * service has stored. The fixture starts a signed-in session, then builds two repositories on the
 * same client and bus as the program, so the test can read back data apart from what the form
 * holds in memory. The single test is one chain: the item, category, expense id and cash row made
 * in earlier steps are used by the later ones, so the order of its blocks matters. Since replies
 * arrive asynchronously, steps that depend on the service wait for a visible result before going
 * on.
 */
#include "core/api_client.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/expenses_repository.h"
#include "features/cash_bank/open_money_txn.h"
#include "features/expenses/expense_form_cubit.h"
#include "features/expenses/expense_form_screen.h"
#include "features/expenses/expense_items_screen.h"
#include "features/expenses/expenses_bloc.h"
#include "features/expenses/expenses_screen.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/split_parts_editor.h"
#include "shared/submit_dialog_base.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The owner of the demo firm signed in to the program, which runs against the local service in this process.
class ExpensesEndToEnd : public test::E2eFixture
{
protected:
    // An ASSERT that fails inside a helper only returns from that helper, so HasFatalFailure is
    // checked before anything uses m_services.
    void SetUp() override
    {
        startSignedIn();
        ASSERT_FALSE(HasFatalFailure());
        showHome(1280, 720);
        m_cashBank = std::make_unique<CashBankRepository>(m_services->client(), m_services->bus());
        m_expenses = std::make_unique<ExpensesRepository>(m_services->client(), m_services->bus());
    }

    // The program goes first, then the repositories built on the client and bus of m_services, and
    // the base fixture's own teardown runs last.
    void TearDown() override
    {
        m_app.reset();
        m_cashBank.reset();
        m_expenses.reset();
        E2eFixture::TearDown();
    }

    AuthBloc &session() const { return *m_services->session(); }

    // Opens a form and waits until its data has loaded, so callers can read lines and modes at
    // once. A function that returns a value can't use ASSERT, so a failed load is only recorded
    // and callers must check the pointer for null themselves.
    ExpenseFormScreen *form(const QString &location)
    {
        ExpenseFormScreen *screen = go<ExpenseFormScreen>(location);
        if (screen) {
            EXPECT_TRUE(test::waitUntil(
                [&] { return screen->holder().state().loadStatus == LoadStatus::success; }, kServerWait));
        }
        return screen;
    }

    // Hidden dialogs are skipped, because a screen may still own one that has been closed. If
    // several are visible, the last one found is returned; if none appears, the result is null.
    SubmitDialogBase *dialogOver(QWidget *screen)
    {
        SubmitDialogBase *found = nullptr;
        test::waitOrStop(
            [&] {
                for (SubmitDialogBase *d : screen->findChildren<SubmitDialogBase *>()) {
                    if (d->isVisible())
                        found = d;
                }
                return found != nullptr;
            },
            "a dialog over the screen");
        return found;
    }

    // Asks the service afresh on each call. A missing category gives -1, which keeps it apart from
    // an existing category with nothing spent, whose total is 0.
    double categoryTotal(const QString &name)
    {
        for (const ExpenseCategory &c : test::runTask(m_expenses->categories(), kServerWait)) {
            if (c.name == name)
                return c.total;
        }
        return -1;
    }

    std::unique_ptr<CashBankRepository> m_cashBank;
    std::unique_ptr<ExpensesRepository> m_expenses;
};

TEST_F(ExpensesEndToEnd, AnExpenseWithAPickedItemAndASplitPaymentIsSavedEditedAndDeleted)
{
    // The expense item, from its screen.
    auto *items = go<ExpenseItemsScreen>(u"/expense-items"_s);
    ASSERT_NE(items, nullptr);
    items->addItem();
    SubmitDialogBase *itemDialog = dialogOver(items);
    ASSERT_NE(itemDialog, nullptr);
    QTest::keyClicks(itemDialog->findChild<QLineEdit *>(u"itemName"_s), u"Petrol"_s);
    QTest::keyClicks(itemDialog->findChild<QLineEdit *>(u"itemPrice"_s), u"100"_s);
    auto *rate = itemDialog->findChild<QComboBox *>(u"itemGstRate"_s);
    ASSERT_NE(rate, nullptr);
    rate->setCurrentIndex(rate->findData(18.0));
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand. The same is done for the category and payment mode boxes.
    Q_EMIT rate->activated(rate->currentIndex());
    // The guard turns null when the dialog is deleted, which is the sign here that the save went
    // through; the raw pointer must not be used after that.
    QPointer<QDialog> itemGuard = itemDialog;
    itemDialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return itemGuard.isNull(); }, kServerWait))
        << currentNoticeText(items).toStdString();

    // The form: category "Fuel" added from the choice.
    ExpenseFormScreen *screen = form(u"/expenses/new"_s);
    ASSERT_NE(screen, nullptr);
    QComboBox *category = screen->categoryBox();
    // The choice that adds a new category is the last entry of the box.
    category->setCurrentIndex(category->count() - 1);
    Q_EMIT category->activated(category->count() - 1);
    SubmitDialogBase *categoryDialog = dialogOver(screen);
    ASSERT_NE(categoryDialog, nullptr);
    QLineEdit *categoryName = categoryDialog->findChild<QLineEdit *>(u"expenseCategoryName"_s);
    QTest::keyClicks(categoryName, u"Fuel"_s);
    QTest::keyClick(categoryName, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return category->currentText() == u"Fuel"_s; }, kServerWait));
    const double fuelBefore = categoryTotal(u"Fuel"_s);
    // 0 rather than -1 proves that the category already exists on the service before any expense
    // is saved.
    EXPECT_EQ(fuelBefore, 0);

    // Line 1 picks Petrol, quantity 2, prices with tax.
    ExpenseFormCubit &holder = screen->holder();
    ASSERT_TRUE(holder.state().gstEnabled);
    const int first = holder.state().lines.at(0).id;
    auto *name = qobject_cast<QLineEdit *>(screen->lineInput(first, u"name"_s));
    name->setFocus();
    QTest::keyClicks(name, u"Pet"_s);
    QAbstractItemView *popup = name->completer()->popup();
    ASSERT_TRUE(test::waitUntil([&] { return popup->isVisible(); }));
    // The keys go to the popup, not the line edit: Down moves to the first match and Return
    // accepts it.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return holder.state().lines.at(0).name == u"Petrol"_s; }));
    auto *qty = qobject_cast<QLineEdit *>(screen->lineInput(first, u"qty"_s));
    // Selecting the old text makes the typed digit replace it instead of being added to it.
    qty->selectAll();
    QTest::keyClicks(qty, u"2"_s);
    // With tax inside the price, 2 × 100 stays 200 as the total.
    holder.pricesIncludeTaxChanged(true);

    // Split: cash and UPI 50 on the firm's only bank account.
    screen->parts()->addButton()->click();
    ASSERT_EQ(holder.state().extraParts.size(), 1);
    const int part = holder.state().extraParts.at(0).key;
    QComboBox *mode = screen->parts()->modeBox(part);
    mode->setCurrentIndex(mode->findData(u"upi"_s));
    Q_EMIT mode->activated(mode->currentIndex());
    // Only the extra part is typed; the first part takes the rest, 200 − 50 = 150.
    QTest::keyClicks(screen->parts()->amountBox(part), u"50"_s);
    const double formTotal = holder.state().total();
    EXPECT_EQ(formTotal, 200);
    EXPECT_EQ(screen->parts()->firstShareText(), u"Cash share: ₹ 150.00"_s);
    // 200 with 18 % in it: the GST is two equal halves of 15.26, as on a sale of the same line.
    EXPECT_EQ(holder.state().taxTotal(), 30.52);

    screen->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return holder.state().savedId.has_value(); }, kServerWait))
        << holder.state().error.value_or(QString()).toStdString();
    const QString id = *holder.state().savedId;
    const Expense stored = test::runTask(m_expenses->get(id), kServerWait);
    EXPECT_EQ(stored.total, formTotal);
    EXPECT_EQ(stored.taxAmount, 30.52);
    ASSERT_EQ(stored.payments.size(), 2);
    EXPECT_EQ(stored.payments.at(0).amount, 150);
    EXPECT_EQ(categoryTotal(u"Fuel"_s), 200);

    // Cash in hand lists its cash part; the row leads back to the form.
    const CashInHand cash = test::runTask(m_cashBank->cash(), kServerWait);
    std::optional<MoneyTxn> row;
    for (const MoneyTxn &txn : cash.transactions) {
        // The list can hold entries from other sources, so both source and id must match.
        if (txn.source == u"expense"_s && txn.id == id)
            row = txn;
    }
    ASSERT_TRUE(row.has_value());
    // Money going out is negative, and only the cash part counts here, not the full 200.
    EXPECT_EQ(row->amount, -150);
    ExpenseFormScreen *edit = form(moneyTxnLocation(*row));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->saveButton()->text(), u"Update"_s);
    EXPECT_EQ(edit->saveAndNewButton(), nullptr);
    EXPECT_EQ(edit->holder().state().paymentMode, u"cash"_s);
    // The main cash part is kept in paymentMode, so only the UPI part is listed as extra.
    ASSERT_EQ(edit->holder().state().extraParts.size(), 1);

    // Edit: three litres; the main part is worked out again.
    const int line = edit->holder().state().lines.at(0).id;
    auto *editQty = qobject_cast<QLineEdit *>(edit->lineInput(line, u"qty"_s));
    editQty->selectAll();
    QTest::keyClicks(editQty, u"3"_s);
    // "Update" closes the page once saved, and the closed page is deleted: only look at it while it lives.
    QPointer<ExpenseFormScreen> editGuard = edit;
    edit->saveButton()->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return !editGuard || editGuard->holder().state().savedId.has_value(); }, kServerWait));
    EXPECT_EQ(test::runTask(m_expenses->get(id), kServerWait).total, 300);
    // 3 × 100 = 300; a total of 500 would mean the edit had been added to the old 200 instead of
    // replacing it.
    EXPECT_EQ(categoryTotal(u"Fuel"_s), 300);

    // Delete it from the expenses screen.
    auto *list = go<ExpensesScreen>(u"/expenses"_s);
    ASSERT_NE(list, nullptr);
    // The category's id is looked up in the loaded list, so that list has to arrive first.
    ASSERT_TRUE(test::waitUntil([&] { return !list->holder().state().categories.isEmpty(); }, kServerWait));
    for (const ExpenseCategory &c : list->holder().state().categories) {
        if (c.name == u"Fuel"_s)
            list->openCategory(c.id);
    }
    ASSERT_TRUE(test::waitUntil([&] { return list->holder().state().expenses.size() == 1; }, kServerWait));
    // Listed with both modes it was paid by.
    QTableView *rows = nullptr;
    // The table is waited for separately from the holder's state, and the lambda leaves the view
    // in rows for the check below.
    ASSERT_TRUE(test::waitUntil([&] {
        auto *table = list->findChild<PagedDataTable *>(u"expenses"_s);
        rows = table ? table->tableView() : nullptr;
        return rows && rows->model()->rowCount() == 1;
    }));
    EXPECT_EQ(rows->model()->index(0, 2).data().toString(), u"Cash + UPI"_s);
    list->holder().add(ExpenseDeleted {id});
    ASSERT_TRUE(test::waitUntil([&] { return list->holder().state().expenses.isEmpty(); }, kServerWait));
    // Back to 0 and not -1: deleting the expense leaves its category in place.
    EXPECT_EQ(categoryTotal(u"Fuel"_s), 0);
}

} // namespace
} // namespace orvane

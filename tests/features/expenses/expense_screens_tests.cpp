/*
 * Drives the expense screens as a user would, with keys, clicks and focus, and checks what is
 * shown and what is sent. The form tests open an ExpenseFormScreen inside a fixture window, act on
 * its widgets or its holder, and then read the holder's state, the labels or the requests the
 * service recorded. Leaving the page is seen through a counter, as the callback for closing does
 * nothing else. Much of the work is queued, so tests wait for a condition before they check it.
 * The rest covers the expenses page, its tables and the dialog for expense items.
 */
#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "data/repositories/files_repository.h"
#include "expenses_backend.h"
#include "features/expenses/expense_form_cubit.h"
#include "features/expenses/expense_form_screen.h"
#include "features/expenses/expense_item_dialog.h"
#include "features/expenses/expense_items_screen.h"
#include "features/expenses/expenses_bloc.h"
#include "features/expenses/expenses_screen.h"
#include "shared/attachments_cubit.h"
#include "shared/attachments_field.h"
#include "shared/bank_account_field.h"
#include "shared/field_highlight.h"
#include "shared/paged_data_table.h"
#include "shared/split_parts_editor.h"
#include "shared/submit_dialog_base.h"
#include "support/program_keys.h"
#include "support/run_task.h"
#include "support/wheel_guarded.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace Qt::StringLiterals;
using test::ExpensesBackend;
using test::FakeAnswer;

// Drop-downs take keys here as in the program.
const auto *const guarded = testing::AddGlobalTestEnvironment(new test::WheelGuarded);

// A plain cash expense of 200 with no lines, payments or tax. It answers a save whatever was sent,
// and tests copy it and insert the keys they need.
QJsonObject storedExpense()
{
    return {{u"id"_s, u"e9"_s},
            {u"categoryId"_s, u"c1"_s},
            {u"categoryName"_s, u"Fuel"_s},
            {u"expenseDate"_s, u"2026-12-02"_s},
            {u"total"_s, 200},
            {u"subtotal"_s, 200},
            {u"roundOff"_s, 0},
            {u"paymentMode"_s, u"cash"_s},
            {u"lines"_s, QJsonArray {}}};
}

class ExpenseFormScreenTest : public testing::Test
{
protected:
    // No bank account is given, so tests that need one prepare their own answers before open(). A
    // save succeeds by default and returns id e9.
    ExpenseFormScreenTest()
    {
        backend.givenLists({ExpensesBackend::category(u"c1"_s, u"Fuel"_s)}, {},
                           {ExpensesBackend::itemDef(u"i1"_s, u"Petrol"_s, 100, 18),
                            ExpensesBackend::itemDef(u"i2"_s, u"Tea"_s, 10)},
                           true);
        backend.service.on("POST", u"/expenses"_s, FakeAnswer::json(storedExpense(), 201));
        window.resize(1100, 800);
        window.show();
    }

    // The window owns the screen, so a test need not delete it. Closing just raises the counter
    // and leaves the screen in place, which is why a test that opens several deletes each itself.
    // The wait is for a successful load, so a test of a failed load cannot use this.
    ExpenseFormScreen *open(std::optional<QString> categoryId = {}, std::optional<QString> id = {})
    {
        auto *screen = new ExpenseFormScreen(
            ExpenseFormScreen::Deps {backend.expenses, backend.cashBank, backend.bus, &backend.firmRepo,
                                     [this] { ++closed; }, &files, &backend.dialogs},
            std::move(categoryId), std::move(id), &window);
        screen->resize(1100, 800);
        screen->show();
        test::waitOrStop([&] { return screen->holder().state().loadStatus == LoadStatus::success; },
                         "the form to load");
        return screen;
    }

    // Dialogs can open through queued work, so this waits for a visible one. It returns null if
    // none appears, and the last one found if several are visible.
    QDialog *openDialog() const
    {
        QDialog *found = nullptr;
        test::waitUntil([&] {
            for (QDialog *d : window.findChildren<QDialog *>()) {
                if (d->isVisible())
                    found = d;
            }
            return found != nullptr;
        });
        return found;
    }

    // The order of these members matters. The files repository is built from the backend, and
    // members are destroyed in reverse, so the window and the screens in it go before the
    // repositories they use.
    ExpensesBackend backend;
    FilesRepository files {backend.api};
    QWidget window;
    int closed = 0;
};

// Category, a line picked from the type-ahead with Enter, a quantity, and save: all from the keyboard.
TEST_F(ExpenseFormScreenTest, AKeyboardWalkSavesTheExpense)
{
    ExpenseFormScreen *screen = open();
    QComboBox *category = screen->categoryBox();
    category->setFocus();
    // On a closed choice with nothing selected, Down takes the first entry.
    QTest::keyClick(category, Qt::Key_Down);
    EXPECT_EQ(screen->holder().state().categoryId, u"c1"_s);

    const int first = screen->holder().state().lines.at(0).id;
    auto *name = qobject_cast<QLineEdit *>(screen->lineInput(first, u"name"_s));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, u"pet"_s);
    // The suggestions are a window of their own, so the next keys are sent to that list and not to
    // the name box.
    QAbstractItemView *popup = name->completer()->popup();
    ASSERT_TRUE(test::waitUntil([&] { return popup->isVisible(); }));
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().lines.at(0).name == u"Petrol"_s; }));
    EXPECT_EQ(name->text(), u"Petrol"_s);
    EXPECT_EQ(screen->holder().state().lines.size(), 2); // a blank line follows the last

    auto *qty = qobject_cast<QLineEdit *>(screen->lineInput(first, u"qty"_s));
    // Picking the item has put 1 here. Selecting it makes the typed 2 replace it; otherwise both
    // digits would stay.
    qty->selectAll();
    QTest::keyClicks(qty, u"2"_s);
    // 2 × 100 is 200, and 18% of it adds 36.
    EXPECT_EQ(screen->totalLabel()->text(), u"₹ 236.00"_s);

    screen->saveButton()->setFocus();
    QTest::keyClick(screen->saveButton(), Qt::Key_Space);
    // Closing is the sign that the save has finished, so the request can be read after it.
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    const QJsonObject body = backend.service.requestsTo("POST", u"/expenses"_s).last().json().toObject();
    EXPECT_EQ(body.value(u"categoryId"_s), u"c1"_s);
    const QJsonArray lines = body.value(u"lines"_s).toArray();
    // The blank line that followed the picked one is not sent.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(
        lines[0].toObject(),
        (QJsonObject {{u"name"_s, u"Petrol"_s}, {u"quantity"_s, 2}, {u"price"_s, 100}, {u"gstRate"_s, 18}}));
}

// A split part from the keyboard: the add button puts the cursor in the new part's mode, Tab walks the
// part's controls in reading order and on to the supplier, and the remove button takes the part away.
TEST_F(ExpenseFormScreenTest, ASplitPartIsWalkedFromTheKeyboard)
{
    ExpenseFormScreen *screen = open(u"c1"_s);
    const int line = screen->holder().state().lines.at(0).id;
    // Set through the holder to get a total of 200 quickly. The price comes from the value passed
    // here, not from the listed Tea at 10.
    screen->holder().itemDefSelected(line, ExpenseItemDef {u"i2"_s, u"Tea"_s, 200, {}, {}, 0});
    SplitPartsEditor *parts = screen->parts();
    parts->addButton()->setFocus();
    QTest::keyClick(parts->addButton(), Qt::Key_Space);
    ASSERT_EQ(screen->holder().state().extraParts.size(), 1);
    const int key = screen->holder().state().extraParts.at(0).key;
    QLineEdit *amount = parts->amountBox(key);
    ASSERT_NE(amount, nullptr);
    // The window's own focus widget is asked, which is known even when the window is not the
    // active one.
    ASSERT_TRUE(test::waitUntil([&] { return window.focusWidget() == parts->modeBox(key); }));
    QTest::keyClicks(amount, u"50"_s);
    EXPECT_EQ(screen->holder().state().extraParts.at(0).amount, u"50"_s);
    // The main payment type's share is what the part leaves of the total.
    EXPECT_EQ(parts->firstShareText(), u"Cash share: ₹ 150.00"_s);

    // Sets the focus first, so each step stands alone and a wrong stop does not upset the steps
    // after it.
    const auto tabFrom = [&](QWidget *from) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Tab);
        return window.focusWidget();
    };
    // The firm has no bank account, so the part's bank field offers nothing to stop at.
    EXPECT_EQ(parts->bankField(key)->comboBox(), nullptr);
    EXPECT_EQ(tabFrom(parts->modeBox(key)), amount);
    EXPECT_EQ(tabFrom(amount), parts->removeButton(key));
    EXPECT_EQ(tabFrom(parts->removeButton(key)), parts->addButton());
    EXPECT_EQ(tabFrom(parts->addButton()), screen->findChild<QLineEdit *>(u"supplierGstin"_s));
    // Rendering the holder's state again keeps what was typed.
    screen->holder().descriptionChanged(u"trip"_s);
    // Each change of the holder renders the screen again, and that must not write over or empty a
    // box in use.
    EXPECT_EQ(amount->text(), u"50"_s);

    parts->removeButton(key)->setFocus();
    QTest::keyClick(parts->removeButton(key), Qt::Key_Space);
    EXPECT_TRUE(screen->holder().state().extraParts.isEmpty());
    // The editor must drop its row as well, not just the holder its part.
    EXPECT_TRUE(parts->shownKeys().isEmpty());
}

// With a payment type that takes a bank account (Bank, UPI), chosen from the keyboard, Tab goes on from the
// type through the account and the split button to the supplier's GSTIN, for a firm with one account and for
// one with two.
TEST_F(ExpenseFormScreenTest, WithABankPaymentTabStillReachesTheSupplierGstin)
{
    const auto account = [](const QString &id, const QString &name) {
        return QJsonObject {{u"id"_s, id},
                            {u"name"_s, name},
                            {u"openingBalance"_s, 0},
                            {u"balance"_s, 0},
                            {u"openingDate"_s, u"2026-04-01"_s}};
    };
    // Four rounds in all: one and two accounts, each with UPI and with Bank.
    for (const QJsonArray &accounts :
         {QJsonArray {account(u"b1"_s, u"HDFC"_s)},
          QJsonArray {account(u"b1"_s, u"HDFC"_s), account(u"b2"_s, u"SBI"_s)}}) {
        for (const QString &typed : {u"UPI"_s, u"Bank"_s}) {
            SCOPED_TRACE(QString(typed + u" with "_s + QString::number(accounts.size())).toStdString());
            // Given again for each round and before open(), which reads the lists.
            backend.givenLists({ExpensesBackend::category(u"c1"_s, u"Fuel"_s)}, accounts, {}, true);
            test::ProgramKeys keys;
            ExpenseFormScreen *screen = open(u"c1"_s);
            QApplication::setActiveWindow(&window);
            // Opening a list and moving the focus back depend on the window being active, so the
            // test goes no further without it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QComboBox *mode = screen->paymentModeBox();
            mode->setFocus();
            // Chosen from its open list: a letter typed on the closed box picks nothing.
            QTest::keyClick(mode, Qt::Key_Down, Qt::AltModifier);
            // The keys after this go to the list, so it has to be on screen first.
            ASSERT_TRUE(test::waitUntil([mode] { return mode->view()->isVisible(); }));
            QTest::keyClicks(mode->view(), typed);
            QTest::keyClick(mode->view(), Qt::Key_Return);
            ASSERT_TRUE(test::waitUntil([mode] { return !mode->view()->isVisible(); }));
            window.activateWindow(); // the closed list's window had it
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            mode->setFocus();
            // The stored mode is the label in small letters: "UPI" gives "upi".
            ASSERT_EQ(screen->holder().state().paymentMode, typed.toLower());
            // The account chosen from the keyboard when there are two.
            QWidget *gstin = screen->findChild<QLineEdit *>(u"supplierGstin"_s);
            ASSERT_NE(gstin, nullptr);
            QStringList walk;
            // At most eight steps, so a Tab order that runs in a circle past the GSTIN ends in a
            // failure and not in an endless loop. The stops are collected to show the path in that
            // failure.
            for (int i = 0; i < 8 && window.focusWidget() != gstin; ++i) {
                QWidget *from = window.focusWidget();
                ASSERT_NE(from, nullptr) << "the focus was lost after " << walk.join(u", "_s).toStdString();
                // A choice other than the payment type is taken to be the account box. With two
                // accounts, Down changes the selection before Tab moves on.
                if (auto *box = qobject_cast<QComboBox *>(from); box && box != mode)
                    QTest::keyClick(box, Qt::Key_Down); // picks the next account
                // Asked for again and not taken from the variable above, because picking an
                // account can move the focus or rebuild the box.
                QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
                QWidget *to = window.focusWidget();
                walk << (to ? QString(QString::fromLatin1(to->metaObject()->className()) + u' '
                                      + to->accessibleName())
                            : u"none"_s);
            }
            EXPECT_EQ(window.focusWidget(), gstin) << walk.join(u", "_s).toStdString();
            // The window would keep this screen, and the next round opens another in the same
            // window.
            delete screen;
        }
    }
}

// A bill added to a new expense waits until the save, is then linked to the saved expense, and only then
// does the page close; a failed link asks first and the expense is not saved a second time.
class ExpenseFormBills : public ExpenseFormScreenTest
{
protected:
    // An upload is answered with file f1. What linking a file answers is left to the tests, as
    // that is where they differ.
    ExpenseFormBills()
    {
        backend.service.on("POST", u"/files"_s,
                           FakeAnswer::json(QJsonObject {{u"id"_s, u"f1"_s},
                                                         {u"name"_s, u"bill.png"_s},
                                                         {u"mimeType"_s, u"image/png"_s},
                                                         {u"size"_s, 3}},
                                            201));
    }

    // Opens a form, adds a bill, fills in one line and starts the save. It returns without waiting
    // for the outcome, so the caller has to wait for the page to close or for the question. The
    // answer for /attachments must be set before the call.
    ExpenseFormScreen *saveWithABill()
    {
        ExpenseFormScreen *screen = open(u"c1"_s);
        EXPECT_NE(screen->attachmentsField(), nullptr);
        // The placeholder must be gone once the real field is shown.
        EXPECT_EQ(screen->findChild<QLabel *>(u"attachmentsSlot"_s), nullptr);
        test::runTask(screen->attachments()->add("png", u"image/png"_s, u"bill.png"_s));
        EXPECT_EQ(screen->attachments()->state().items.size(), 1);
        EXPECT_TRUE(backend.service.requestsTo("POST", u"/attachments"_s).isEmpty()); // not before the save
        const int first = screen->holder().state().lines.at(0).id;
        // The pick sets a quantity of 1 and a price of 10, which makes the line good enough to
        // pass the check on saving.
        screen->holder().itemDefSelected(first, ExpenseItemDef {u"i2"_s, u"Tea"_s, 10, {}, {}, 0});
        screen->save(false);
        return screen;
    }
};

TEST_F(ExpenseFormBills, SavingLinksTheBillToTheSavedExpenseAndThenCloses)
{
    backend.service.on("POST", u"/attachments"_s,
                       FakeAnswer::json(QJsonArray {QJsonObject {{u"id"_s, u"a1"_s},
                                                                 {u"fileId"_s, u"f1"_s},
                                                                 {u"name"_s, u"bill.png"_s},
                                                                 {u"mimeType"_s, u"image/png"_s},
                                                                 {u"size"_s, 3}}},
                                        201));
    saveWithABill();
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    const auto links = backend.service.requestsTo("POST", u"/attachments"_s);
    ASSERT_EQ(links.size(), 1);
    const QJsonObject link = links.last().json().toObject();
    EXPECT_EQ(link.value(u"ownerType"_s), u"expense"_s);
    // The id comes from the answer to the save, so the link can be made only after the expense has
    // been stored.
    EXPECT_EQ(link.value(u"ownerId"_s), u"e9"_s);
    EXPECT_EQ(link.value(u"fileId"_s), u"f1"_s);
}

TEST_F(ExpenseFormBills, AFailedLinkAsksBeforeClosingAndNothingSavesTwice)
{
    backend.service.on("POST", u"/attachments"_s, FakeAnswer::error(500, u"Storage is full."_s));
    ExpenseFormScreen *screen = saveWithABill();
    QMessageBox *box = nullptr;
    // Assigns and tests in one step, so the box found by the last try is the one used below.
    ASSERT_TRUE(test::waitUntil([&] { return (box = screen->findChild<QMessageBox *>()) != nullptr; }));
    EXPECT_EQ(box->text(), u"Some files could not be attached: Storage is full.");
    EXPECT_EQ(closed, 0);
    // The expense is stored by now, so a second press must not be possible while the question is
    // open.
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    // Called directly, past the disabled button, as a shortcut would. The screen has to ignore it
    // by its own check, which the count of one POST at the end confirms.
    screen->save(false); // the save key while the question is open
    QTest::keyClick(box, Qt::Key_Escape); // "Close without them"
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(backend.service.requestsTo("POST", u"/expenses"_s).size(), 1);
}

// A bill is all that was added to a new expense: Escape asks too, since leaving drops it unlinked.
TEST_F(ExpenseFormBills, EscapeAfterAddingOnlyABillAsks)
{
    test::ProgramKeys keys;
    QApplication::setActiveWindow(&window);
    ExpenseFormScreen *screen = open(u"c1"_s);
    test::runTask(screen->attachments()->add("png", u"image/png"_s, u"bill.png"_s));
    ASSERT_EQ(screen->attachments()->state().items.size(), 1);
    // The holder knows nothing of the bill, so the screen has to look at its attachments as well
    // when it decides whether to ask.
    ASSERT_FALSE(screen->holder().hasChanges());
    screen->numberBox()->setFocus();
    QTest::keyClick(screen->numberBox(), Qt::Key_Escape);
    QDialog *confirm = window.findChild<QDialog *>(u"confirmDialog"_s);
    // Checked without a wait: the question must be up as soon as the key has been handled.
    ASSERT_TRUE(confirm && confirm->isVisible()) << "the bill was dropped without asking";
    EXPECT_EQ(closed, 0);
    // Confirming leaves the page, while the count stayed at 0 until then.
    confirm->findChild<QPushButton *>(u"confirmButton"_s)->click();
    EXPECT_TRUE(test::waitUntil([&] { return closed == 1; }));
}

TEST_F(ExpenseFormBills, AnExpenseOpenedForChangeListsItsBills)
{
    backend.service.on("GET", u"/expenses/e9"_s, FakeAnswer::json(storedExpense()));
    backend.service.on("GET", u"/attachments"_s,
                       FakeAnswer::json(QJsonArray {QJsonObject {{u"id"_s, u"a1"_s},
                                                                 {u"fileId"_s, u"f1"_s},
                                                                 {u"name"_s, u"bill.png"_s},
                                                                 {u"mimeType"_s, u"image/png"_s},
                                                                 {u"size"_s, 3}}}));
    ExpenseFormScreen *screen = open(std::nullopt, u"e9"_s);
    // open() waits for the expense alone; its bills are read by a request of their own and can
    // arrive later.
    ASSERT_TRUE(test::waitUntil([&] { return screen->attachments()->state().items.size() == 1; }));
    const auto lists = backend.service.requestsTo("GET", u"/attachments"_s);
    ASSERT_FALSE(lists.isEmpty());
    // The request must name both the kind of owner and its id, so that the bills of this expense
    // alone are asked for.
    EXPECT_TRUE(lists.last().query.contains(u"ownerType=expense"_s));
    EXPECT_TRUE(lists.last().query.contains(u"ownerId=e9"_s));
}

TEST_F(ExpenseFormScreenTest, AddingACategoryFromTheChoiceSelectsItAndCancelKeepsTheFormer)
{
    ExpenseFormScreen *screen = open(u"c1"_s);
    QComboBox *category = screen->categoryBox();
    // The entry for adding comes after the categories, so it is the last one.
    const int addEntry = category->count() - 1;
    EXPECT_EQ(category->itemText(addEntry), u"+ Add new category"_s);

    category->setCurrentIndex(addEntry);
    // Qt sends this signal for a user's choice but not for setCurrentIndex, so the test sends it
    // itself.
    Q_EMIT category->activated(addEntry);
    QDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Add Expense Category"_s);
    static_cast<SubmitDialogBase *>(dialog)->cancelButton()->click();
    // Lets the work queued by cancelling run first; a category wrongly changed a moment later
    // would otherwise go unseen.
    ASSERT_TRUE(test::waitForQueuedWork());
    // The box stood on the entry for adding, so cancelling has to put it back on the former
    // category.
    EXPECT_EQ(screen->holder().state().categoryId, u"c1"_s);
    EXPECT_EQ(category->currentText(), u"Fuel"_s);

    // Both answers are set before the dialog is used: the POST returns the new category, and the
    // list read after it contains it.
    backend.service.on("POST", u"/expense-categories"_s,
                       FakeAnswer::json(ExpensesBackend::category(u"c2"_s, u"Travel"_s), 201));
    backend.service.on("GET", u"/expense-categories"_s,
                       FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"c1"_s, u"Fuel"_s),
                                                    ExpensesBackend::category(u"c2"_s, u"Travel"_s)}));
    // Counted again, not taken from above, since the entries may have been filled in anew.
    category->setCurrentIndex(category->count() - 1);
    Q_EMIT category->activated(category->count() - 1);
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto *nameBox = dialog->findChild<QLineEdit *>(u"expenseCategoryName"_s);
    QTest::keyClicks(nameBox, u"Travel"_s);
    QTest::keyClick(nameBox, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().categoryId == u"c2"_s; }));
    // A second wait, because the holder can have the id before the box has the entry to show for
    // it.
    ASSERT_TRUE(test::waitUntil([&] { return category->currentText() == u"Travel"_s; }));
}

// A firm with no categories yet: the choice offers "+ Add new category", and from the keyboard alone the
// category added there is the expense's.
TEST_F(ExpenseFormScreenTest, WithNoCategoriesTheChoiceAddsTheFirstFromTheKeyboard)
{
    test::ProgramKeys keys;
    backend.givenLists({}, {}, {}, true);
    ExpenseFormScreen *screen = open();
    QApplication::setActiveWindow(&window);
    QComboBox *category = screen->categoryBox();
    // With no category the entry for adding is the only one, and there is nothing else to step to.
    ASSERT_EQ(category->count(), 1);
    EXPECT_EQ(category->itemText(0), u"+ Add new category"_s);

    backend.service.on("POST", u"/expense-categories"_s,
                       FakeAnswer::json(ExpensesBackend::category(u"c2"_s, u"Travel"_s), 201));
    backend.service.on("GET", u"/expense-categories"_s,
                       FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"c2"_s, u"Travel"_s)}));
    // The test does not set the focus: on a new form the category is expected to have it already.
    ASSERT_TRUE(test::waitUntil([&] { return category->hasFocus(); }));
    QTest::keyClick(category, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(test::waitUntil([&] { return category->view()->isVisible(); }));
    // An open list may be a window with the focus of its own, or the application may report no
    // focus at all; the list itself is then used. The same is asked again before Return, since
    // Down can change it.
    QWidget *list = QApplication::focusWidget() ? QApplication::focusWidget() : category->view();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : list, Qt::Key_Return);
    QDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Add Expense Category"_s);
    auto *nameBox = dialog->findChild<QLineEdit *>(u"expenseCategoryName"_s);
    ASSERT_NE(nameBox, nullptr);
    QTest::keyClicks(nameBox, u"Travel"_s);
    QTest::keyClick(nameBox, Qt::Key_Return);
    // The id is awaited before the text, as the holder learns of the category first.
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().categoryId == u"c2"_s; }));
    EXPECT_TRUE(test::waitUntil([&] { return category->currentText() == u"Travel"_s; }));
    // The keyboard is back on the choice, which shows the category made, once the lists are read again.
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == category; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nowhere");
    EXPECT_EQ(category->currentText(), u"Travel"_s);
}

// Stepping through the closed choice by keys walks the categories only: "+ Add new category" opens its
// dialog when it is picked from the open list, never as the stop after the last category.
TEST_F(ExpenseFormScreenTest, SteppingThroughTheClosedCategoryChoiceNeverOpensTheAddDialog)
{
    test::ProgramKeys keys;
    backend.givenLists(
        {ExpensesBackend::category(u"c1"_s, u"Fuel"_s), ExpensesBackend::category(u"c2"_s, u"Rent"_s)}, {},
        {}, true);
    ExpenseFormScreen *screen = open(u"c1"_s);
    QApplication::setActiveWindow(&window);
    QComboBox *category = screen->categoryBox();
    // Two categories and the entry for adding.
    ASSERT_EQ(category->count(), 3);
    category->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return category->hasFocus(); }));
    // Tries the ways past the last category: End, Down on the last one, Ctrl+End and Page Down.
    // Then Home returns to Fuel, the next Down reaches Rent and the one after it must stay there.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } steps[] = {{Qt::Key_End, Qt::NoModifier},      {Qt::Key_Down, Qt::NoModifier},
                 {Qt::Key_End, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::NoModifier},
                 {Qt::Key_Home, Qt::NoModifier},     {Qt::Key_Down, Qt::NoModifier},
                 {Qt::Key_Down, Qt::NoModifier}};
    for (const auto &step : steps) {
        QTest::keyClick(category, step.key, step.modifiers);
        // A dialog opened through the event queue would show up only after this.
        QApplication::processEvents();
        // Visibility is checked, not existence, as a hidden dialog may still be among the window's
        // children.
        for (QDialog *d : window.findChildren<QDialog *>())
            EXPECT_FALSE(d->isVisible())
                << "key " << step.key << " opened " << d->windowTitle().toStdString();
        EXPECT_NE(category->currentText(), u"+ Add new category"_s) << "key " << step.key;
    }
    // The walk ends on the last real category and the holder follows it.
    EXPECT_EQ(category->currentText(), u"Rent"_s);
    EXPECT_TRUE(test::waitUntil([&] { return screen->holder().state().categoryId == u"c2"_s; }));
}

// The add-row key does what the "ADD ROW" button does: the new line is added and its item name takes the
// cursor, wherever in the lines the key was pressed.
TEST_F(ExpenseFormScreenTest, TheAddRowKeyPutsTheCursorInTheNewLine)
{
    test::ProgramKeys keys;
    ExpenseFormScreen *screen = open(u"c1"_s);
    QApplication::setActiveWindow(&window);
    const int first = screen->holder().state().lines.at(0).id;
    // A box at the far end of the line is used, to show that the key works away from the item name
    // too.
    QWidget *gst = screen->lineInput(first, u"gst"_s);
    ASSERT_NE(gst, nullptr);
    gst->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return gst->hasFocus(); }));
    QTest::keyClick(gst, Qt::Key_Insert);
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().lines.size() == 2; }));
    const int added = screen->holder().state().lines.at(1).id;
    // The holder has the line before its boxes need to exist, so a missing box counts as not yet
    // and is asked for again.
    EXPECT_TRUE(test::waitUntil([&] {
        QWidget *name = screen->lineInput(added, u"name"_s);
        return name && name->hasFocus();
    }));
}

// Escape on an expense typed into asks before the entry is lost: "Keep Editing" keeps every typed value,
// "Discard" leaves. An untouched form, a fresh one after Save & New and an unchanged stored expense close at
// once.
TEST_F(ExpenseFormScreenTest, EscapeOnATypedExpenseAsksBeforeDiscarding)
{
    test::ProgramKeys keys;
    QApplication::setActiveWindow(&window);
    // Skips questions that were closed but not yet deleted. The return type is written out because
    // the two returns have different types, a dialog pointer and a plain null.
    const auto question = [this]() -> QDialog * {
        for (auto *confirm : window.findChildren<QDialog *>(u"confirmDialog"_s)) {
            if (confirm->isVisible())
                return confirm;
        }
        return nullptr;
    };
    const auto escapeFrom = [](QWidget *w) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
    };

    ExpenseFormScreen *screen = open(u"c1"_s);
    escapeFrom(screen->numberBox());
    // Asked at once, without waiting: an untouched form must close within the key press itself.
    EXPECT_EQ(question(), nullptr) << "an untouched form closes at once";
    EXPECT_EQ(closed, 1);
    // The callback counts and removes nothing, so the old screen would stay in the window beside
    // the next one.
    delete screen;

    screen = open(u"c1"_s);
    const int first = screen->holder().state().lines.at(0).id;
    auto *name = qobject_cast<QLineEdit *>(screen->lineInput(first, u"name"_s));
    auto *qty = qobject_cast<QLineEdit *>(screen->lineInput(first, u"qty"_s));
    auto *price = qobject_cast<QLineEdit *>(screen->lineInput(first, u"price"_s));
    ASSERT_TRUE(name && qty && price);
    name->setFocus();
    QTest::keyClicks(name, u"Courier"_s);
    qty->setFocus();
    // Any quantity already in the box is replaced and not added to.
    qty->selectAll();
    QTest::keyClicks(qty, u"1"_s);
    price->setFocus();
    QTest::keyClicks(price, u"500"_s);
    auto *description = screen->findChild<QPlainTextEdit *>(u"description"_s);
    ASSERT_NE(description, nullptr);
    description->setFocus();
    QTest::keyClicks(description, u"Bills to Pune"_s);

    escapeFrom(price);
    ASSERT_TRUE(test::waitUntil([&] { return question() != nullptr; }))
        << "Escape dropped the typed expense without asking";
    EXPECT_EQ(question()->windowTitle(), u"Discard changes?"_s);
    // Still 1 from the untouched form; the question alone must not close the page.
    EXPECT_EQ(closed, 1);
    question()->findChild<QPushButton *>(u"cancelButton"_s)->click(); // Keep Editing
    ASSERT_TRUE(test::waitUntil([&] { return question() == nullptr; }));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(name->text(), u"Courier"_s);
    EXPECT_EQ(qty->text(), u"1"_s);
    EXPECT_EQ(price->text(), u"500"_s);
    EXPECT_EQ(description->toPlainText(), u"Bills to Pune"_s);
    // The total is 1 × 500, so the holder kept the values as well as the boxes did.
    EXPECT_EQ(screen->totalLabel()->text(), u"₹ 500.00"_s);

    escapeFrom(description);
    ASSERT_TRUE(test::waitUntil([&] { return question() != nullptr; }));
    // Leaving raises the count to 2. The screen itself is still there with its typed values, and
    // the next step saves it.
    question()->findChild<QPushButton *>(u"confirmButton"_s)->click(); // Discard
    EXPECT_TRUE(test::waitUntil([&] { return closed == 2; }));

    // Saved with Save & New: the fresh form holds nothing typed.
    closed = 0;
    screen->saveAndNewButton()->click();
    // The result is set once the save is through and the form is fresh, so Escape is not pressed
    // while the save is still running.
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->holder().state().result == ExpenseFormResult::savedAndNew; }));
    escapeFrom(screen->numberBox());
    EXPECT_EQ(question(), nullptr) << "the fresh form after Save & New closes at once";
    EXPECT_EQ(closed, 1);
    delete screen;

    // A stored expense filling every card (a GST line, a bank part and a cash part, a supplier) is unchanged
    // once shown.
    backend.service.on("GET", u"/bank-accounts"_s,
                       FakeAnswer::json(QJsonArray {ExpensesBackend::account(u"b1"_s, u"HDFC"_s)}));
    // The figures agree with each other: 2 × 100 plus 36 of tax is 236, paid as 200 by bank and 36
    // in cash. That leaves the form nothing to correct on loading, which could pass for a change.
    QJsonObject stored = storedExpense();
    stored.insert(u"number"_s, u"EX-4"_s);
    stored.insert(u"lines"_s,
                  QJsonArray {QJsonObject {{u"name"_s, u"Petrol"_s},
                                           {u"quantity"_s, 2},
                                           {u"price"_s, 100},
                                           {u"gstRate"_s, 18},
                                           {u"tax"_s, 36},
                                           {u"amount"_s, 236}}});
    stored.insert(u"taxAmount"_s, 36);
    stored.insert(u"total"_s, 236);
    stored.insert(u"paymentMode"_s, u"bank"_s);
    stored.insert(u"bankAccountId"_s, u"b1"_s);
    stored.insert(
        u"payments"_s,
        QJsonArray {QJsonObject {{u"mode"_s, u"bank"_s}, {u"bankAccountId"_s, u"b1"_s}, {u"amount"_s, 200}},
                    QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, 36}}});
    stored.insert(u"description"_s, u"Van"_s);
    stored.insert(u"supplierGstin"_s, u"29ABCDE1234F1Z5"_s);
    stored.insert(u"supplierState"_s, u"29"_s);
    backend.service.on("GET", u"/expenses/e9"_s, FakeAnswer::json(stored));
    screen = open(std::nullopt, u"e9"_s);
    // The first payment is the main one, so the cash part is the only extra. The check makes sure
    // that the parts were really loaded.
    ASSERT_EQ(screen->holder().state().extraParts.size(), 1);
    escapeFrom(screen->numberBox());
    EXPECT_EQ(question(), nullptr) << "an unchanged stored expense closes at once";
    // One from the form after Save & New and one from this expense, counted since the reset.
    EXPECT_EQ(closed, 2);
    delete screen;
}

TEST_F(ExpenseFormScreenTest, AFailedCheckFramesTheRowWithoutSending)
{
    ExpenseFormScreen *screen = open(u"c1"_s);
    // The frame is found by the line's id, not by its position.
    const int first = screen->holder().state().lines.at(0).id;
    screen->holder().lineNameChanged(first, u"Tea"_s);
    screen->holder().linePriceChanged(first, u"5"_s);
    // Name and price are set but the quantity is still empty, so the check stops at this row.
    screen->save(false);
    const QString key = u"row:"_s + QString::number(first);
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().issue.has_value(); }));
    EXPECT_EQ(screen->holder().state().issue->key, key);
    ASSERT_NE(screen->highlightOf(key), nullptr);
    EXPECT_TRUE(screen->highlightOf(key)->active());
    // Just the place with the problem is framed; the chosen category is not.
    EXPECT_FALSE(screen->highlightOf(u"category"_s)->active());
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/expenses"_s).isEmpty());
    EXPECT_EQ(closed, 0);
}

TEST_F(ExpenseFormScreenTest, TaxIsShownAsCgstAndSgstOrFromAnotherStateAsIgst)
{
    ExpenseFormScreen *screen = open(u"c1"_s); // the firm is in state 27
    const int first = screen->holder().state().lines.at(0).id;
    screen->holder().lineNameChanged(first, u"Petrol"_s);
    screen->holder().lineQtyChanged(first, u"1"_s);
    screen->holder().linePriceChanged(first, u"100.10"_s);
    // 18% of 100.10 is 18.018. Each half of 9.009 rounds to 9.01, and the two make 18.02.
    screen->holder().lineGstRateChanged(first, 18); // 18.02 of tax
    // Lists the rows that are shown with their amounts, so one comparison covers both what appears
    // and what stays hidden. Visibility is asked relative to the screen, whatever the window
    // around it does.
    const auto shown = [&] {
        QStringList rows;
        for (const QString &name : {u"cgst"_s, u"sgst"_s, u"igst"_s}) {
            auto *value = screen->findChild<QLabel *>(name);
            if (value && value->isVisibleTo(screen))
                rows << name + u" "_s + value->text();
        }
        return rows;
    };
    // No supplier state is set yet, and the expense is treated as one within the firm's state.
    EXPECT_EQ(shown(), (QStringList {u"cgst ₹ 9.01"_s, u"sgst ₹ 9.01"_s}));
    screen->holder().supplierStateChanged(u"29"_s);
    // The tax is shown whole: 18.018 is rounded once to 18.02.
    EXPECT_EQ(shown(), (QStringList {u"igst ₹ 18.02"_s}));
    // Going back to the firm's own state must bring the halves back and hide the single row.
    screen->holder().supplierStateChanged(u"27"_s);
    EXPECT_EQ(shown(), (QStringList {u"cgst ₹ 9.01"_s, u"sgst ₹ 9.01"_s}));
}

TEST_F(ExpenseFormScreenTest, WithinTheStateTheGstIsTwoEqualHalvesAsOnASale)
{
    ExpenseFormScreen *screen = open(u"c1"_s); // the firm is in state 27
    const int first = screen->holder().state().lines.at(0).id;
    screen->holder().pricesIncludeTaxChanged(true);
    // With the round-off on, the total would be a whole 15 and not the 14.91 checked below.
    screen->holder().roundOffToggled(false);
    screen->holder().lineNameChanged(first, u"Petrol"_s);
    screen->holder().lineQtyChanged(first, u"1"_s);
    screen->holder().linePriceChanged(first, u"14.91"_s);
    screen->holder().lineGstRateChanged(first, 18);
    const auto text = [&](const QString &name) {
        auto *label = screen->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    };
    // 2.27 of tax in the price would split 1.14 and 1.13: the halves are rounded alike, as a sale's are.
    EXPECT_EQ(text(u"cgst"_s), u"₹ 1.14"_s);
    EXPECT_EQ(text(u"sgst"_s), u"₹ 1.14"_s);
    // The total stays at the typed price because the tax is inside it: two halves make 2.28, and
    // the value before tax takes up the difference.
    EXPECT_EQ(text(u"total"_s), u"₹ 14.91"_s);
    screen->holder().supplierStateChanged(u"29"_s);
    // As one amount the tax is 14.91 × 18 / 118 = 2.274, rounded once to 2.27, a paisa less than
    // the two halves.
    EXPECT_EQ(text(u"igst"_s), u"₹ 2.27"_s);
}

// Up, Down, Home and End on a line's closed GST box move in the grid rather than step the rate, and the
// wheel over it scrolls the page even while it has the keyboard: the total stays.
TEST_F(ExpenseFormScreenTest, ArrowsAndTheWheelOnALinesClosedGstBoxKeepTheRate)
{
    ExpenseFormScreen *screen = open(u"c1"_s);
    QApplication::setActiveWindow(&window);
    const int first = screen->holder().state().lines.at(0).id;
    screen->holder().lineNameChanged(first, u"Petrol"_s);
    screen->holder().lineQtyChanged(first, u"1"_s);
    screen->holder().linePriceChanged(first, u"100"_s);
    screen->holder().lineGstRateChanged(first, 18);
    // Lets the screen finish showing the new line before its box is looked up.
    QApplication::processEvents();
    auto *gst = screen->findChild<QComboBox *>(u"lineGst"_s);
    ASSERT_NE(gst, nullptr);
    // 100 plus 18 of tax. It is compared with the total afterwards, so a rate that changed would
    // show in two ways.
    const double total = screen->holder().state().total();
    gst->setFocus();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(gst, key);
    const QPoint at = gst->rect().center();
    // One notch downwards, sent straight to the box while it has the focus, which is when a plain
    // drop-down would step to its next entry.
    QWheelEvent wheel(at, gst->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(gst, &wheel);
    EXPECT_EQ(screen->holder().state().lines.at(0).gstRate, std::optional<double>(18));
    EXPECT_EQ(screen->holder().state().total(), total);
}

TEST(ExpensesScreenRoutes, AreEncoded)
{
    EXPECT_EQ(ExpensesScreen::newExpenseLocation(std::nullopt), u"/expenses/new"_s);
    // Without the encoding, the & and = of an id would start a new query value.
    EXPECT_EQ(ExpensesScreen::newExpenseLocation(u"a&b=c"_s), u"/expenses/new?categoryId=a%26b%3Dc"_s);
    // The slash is encoded too, or the id would become two steps of the path.
    EXPECT_EQ(ExpensesScreen::editLocation(u"x/y"_s), u"/expenses/x%2Fy/edit"_s);
}

TEST(ExpensesScreenTest, AddExpenseFollowsTheChosenCategory)
{
    ExpensesBackend backend;
    backend.service.on("GET", u"/expense-categories"_s, FakeAnswer::json(QJsonArray {}));
    // The screen does not navigate itself; it hands the location to a callback, and the test
    // collects what it is given.
    QStringList pushed;
    ExpensesScreen screen(
        backend.expenses, backend.bus, backend.dialogs, [] { return u"Shop"_s; },
        [&](const QString &location) { pushed << location; });
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.holder().state().expensesStatus == LoadStatus::success; }));
    screen.addExpense();
    // With an empty list no category is chosen, so the location carries no categoryId.
    EXPECT_EQ(pushed, QStringList {u"/expenses/new"_s});
    ASSERT_NE(screen.detail(), nullptr);
    EXPECT_FALSE(screen.detail()->findChildren<QLabel *>().isEmpty());
}

// The payment type of a listed expense names each mode it was paid by once: a cash and bank expense is not
// listed as Cash.
TEST(ExpensesScreenTest, AListedExpenseNamesEachModeItWasPaidBy)
{
    ExpensesBackend backend;
    backend.service.on("GET", u"/expense-categories"_s,
                       FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"c1"_s, u"Fuel"_s, 300)}));
    // Builds an expense from the stored one. Without parts the payments key is left out, so the
    // list has just the paymentMode to go by.
    const auto paidBy = [](const QString &id, const QString &date, const QString &mode,
                           const QStringList &parts) {
        QJsonObject e = storedExpense();
        e.insert(u"id"_s, id);
        // The dates fall from e1 to e4, so the rows stand in the order they are sent even if the
        // newest are put first.
        e.insert(u"expenseDate"_s, date);
        e.insert(u"paymentMode"_s, mode);
        QJsonArray payments;
        for (const QString &part : parts)
            payments.append(QJsonObject {{u"mode"_s, part}, {u"amount"_s, 100}});
        if (!payments.isEmpty())
            e.insert(u"payments"_s, payments);
        return e;
    };
    backend.service.on("GET", u"/expenses"_s,
                       FakeAnswer::json(QJsonArray {
                           paidBy(u"e1"_s, u"2026-12-04"_s, u"cash"_s, {}),
                           paidBy(u"e2"_s, u"2026-12-03"_s, u"cash"_s, {u"cash"_s, u"bank"_s}),
                           paidBy(u"e3"_s, u"2026-12-02"_s, u"upi"_s, {u"upi"_s, u"cash"_s, u"upi"_s}),
                           paidBy(u"e4"_s, u"2026-12-01"_s, u"bank"_s, {u"bank"_s}),
                       }));
    ExpensesScreen screen(
        backend.expenses, backend.bus, backend.dialogs, [] { return u"Shop"_s; }, [](const QString &) {});
    screen.resize(1200, 800);
    screen.show();
    QTableView *view = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Looked up on every try, because the table may not exist until the list has been read.
        auto *expenses = screen.findChild<PagedDataTable *>(u"expenses"_s);
        view = expenses ? expenses->tableView() : nullptr;
        return view && view->model()->rowCount() == 4;
    }));
    QStringList types;
    for (int row = 0; row < 4; ++row)
        types << view->model()->index(row, 2).data().toString();
    // The modes keep the order of the parts, and one that comes again is not repeated: upi, cash,
    // upi gives "UPI + Cash". e1 has no parts and shows its paymentMode.
    EXPECT_EQ(types, (QStringList {u"Cash"_s, u"Cash + Bank"_s, u"UPI + Cash"_s, u"Bank"_s}));
}

// A malformed payment part of one expense does not fail the list: the row is listed with the modes of the
// parts that can be read, and the other expenses as sent.
TEST(ExpensesScreenTest, AMalformedPaymentPartDoesNotFailTheList)
{
    ExpensesBackend backend;
    backend.service.on("GET", u"/expense-categories"_s,
                       FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"c1"_s, u"Fuel"_s, 300)}));
    QJsonObject odd = storedExpense();
    odd.insert(u"id"_s, u"e1"_s);
    odd.insert(u"expenseDate"_s, u"2026-12-04"_s);
    // Of the four parts, the 5 is no object and the third has no mode, so neither can be named.
    // The last has no amount but does have a mode, and still counts.
    odd.insert(u"payments"_s,
               QJsonArray {QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, 100}}, 5,
                           QJsonObject {{u"amount"_s, u"lots"_s}}, QJsonObject {{u"mode"_s, u"upi"_s}}});
    QJsonObject plain = storedExpense();
    plain.insert(u"id"_s, u"e2"_s);
    plain.insert(u"expenseDate"_s, u"2026-12-03"_s);
    backend.service.on("GET", u"/expenses"_s, FakeAnswer::json(QJsonArray {odd, plain}));
    ExpensesScreen screen(
        backend.expenses, backend.bus, backend.dialogs, [] { return u"Shop"_s; }, [](const QString &) {});
    screen.resize(1200, 800);
    screen.show();
    // Waits for either outcome. Waiting for success alone would turn a failed list into a timeout,
    // and the error text printed below would be lost.
    ASSERT_TRUE(test::waitUntil([&] {
        return screen.holder().state().expensesStatus != LoadStatus::loading
            && screen.holder().state().expensesStatus != LoadStatus::initial;
    }));
    ASSERT_EQ(screen.holder().state().expensesStatus, LoadStatus::success)
        << screen.holder().state().error.value_or(QString()).toStdString();
    QTableView *view = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        auto *expenses = screen.findChild<PagedDataTable *>(u"expenses"_s);
        view = expenses ? expenses->tableView() : nullptr;
        return view && view->model()->rowCount() == 2;
    }));
    // The broken parts leave no gap or empty name between the two modes.
    EXPECT_EQ(view->model()->index(0, 2).data().toString(), u"Cash + UPI"_s);
    EXPECT_EQ(view->model()->index(1, 2).data().toString(), u"Cash"_s);
}

// A table holds the arrows for its cells and lets Tab, Shift+Tab and the page's keys out: the category
// list and the expenses beside it, driven from the keyboard as start-up wires it.
TEST(ExpensesScreenTest, TabLeavesEveryTableAndTheSearchKeyReachesAFocusedOne)
{
    test::ProgramKeys keys;
    ExpensesBackend backend;
    backend.service.on("GET", u"/expense-categories"_s,
                       FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"c1"_s, u"Fuel"_s, 300),
                                                    ExpensesBackend::category(u"c2"_s, u"Rent"_s, 100)}));
    // A second row, so that Down has somewhere to go in the expenses table as well as in the
    // categories.
    QJsonObject second = storedExpense();
    second.insert(u"id"_s, u"e10"_s);
    backend.service.on("GET", u"/expenses"_s, FakeAnswer::json(QJsonArray {storedExpense(), second}));
    ExpensesScreen screen(
        backend.expenses, backend.bus, backend.dialogs, [] { return u"Shop"_s; }, [](const QString &) {});
    screen.resize(1200, 800);
    screen.show();
    QApplication::setActiveWindow(&screen);
    // hasFocus is false in a window that is not active, so the checks below need the real thing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    ASSERT_TRUE(test::waitUntil([&] {
        auto *expenses = screen.findChild<PagedDataTable *>(u"expenses"_s);
        return expenses && expenses->isVisible() && expenses->tableView()->model()->rowCount() == 2;
    }));
    for (const QString &name : {u"categories"_s, u"expenses"_s}) {
        SCOPED_TRACE(name.toStdString());
        QTableView *view = screen.findChild<PagedDataTable *>(name)->tableView();
        // Puts the table back to its first cell before each try. The ASSERT inside leaves this
        // function alone, so a failure is recorded but the loop goes on.
        auto focusTable = [&] {
            view->setFocus(Qt::OtherFocusReason);
            view->setCurrentIndex(view->model()->index(0, 0));
            ASSERT_TRUE(view->hasFocus());
        };
        focusTable();
        QTest::keyClick(view, Qt::Key_Right);
        EXPECT_EQ(view->currentIndex().column(), 1) << "the arrows move between cells";
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), 1);
        // Shift+Tab reaches a widget as the key Backtab with Shift held, so that pair is sent.
        for (const auto &[key, modifiers] :
             {std::pair {Qt::Key_Tab, Qt::NoModifier}, std::pair {Qt::Key_Backtab, Qt::ShiftModifier}}) {
            focusTable();
            QTest::keyClick(view, key, modifiers);
            EXPECT_FALSE(view->hasFocus()) << "Tab or Shift+Tab leaves the table";
            // A table's usual Tab moves to the next cell; an unchanged cell shows that the key
            // went to the page.
            EXPECT_EQ(view->currentIndex(), view->model()->index(0, 0)) << "and does not walk its cells";
        }
        focusTable();
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        // Null if the focus is not in a text box, for example because the table kept the key.
        auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr) << "Ctrl+F goes to a search box";
        EXPECT_TRUE(box->accessibleName().startsWith(u"Search"_s));
    }
}

// ---- expense items ----

struct ItemBodyCase
{
    const char *name;
    QString price;
    // No value is sent as null, unlike on an expense's line, where the key is left out.
    std::optional<double> rate;
    QJsonObject expected;
};

class ExpenseItemBody : public testing::TestWithParam<ItemBodyCase>
{ };

TEST_P(ExpenseItemBody, ReadsThePriceAsItsCheckDoes)
{
    const ItemBodyCase &c = GetParam();
    // The name and the code are given with spaces around them in every case, so the expected
    // bodies also show that both are trimmed.
    EXPECT_EQ(expenseItemBody(u" Petrol "_s, c.price, u" 2710 "_s, c.rate), c.expected);
}

// The rupee sign and the thousands separator are dropped, so "₹1,500" is sent as the number 1500.
// An empty price is sent as 0.
INSTANTIATE_TEST_SUITE_P(Cases, ExpenseItemBody,
                         testing::Values(ItemBodyCase {"ThousandsAndRupee",
                                                       u"₹1,500"_s,
                                                       18,
                                                       {{u"name"_s, u"Petrol"_s},
                                                        {u"price"_s, 1500},
                                                        {u"hsnCode"_s, u"2710"_s},
                                                        {u"gstRate"_s, 18}}},
                                         ItemBodyCase {"EmptyPriceAndNoRate",
                                                       u""_s,
                                                       std::nullopt,
                                                       {{u"name"_s, u"Petrol"_s},
                                                        {u"price"_s, 0},
                                                        {u"hsnCode"_s, u"2710"_s},
                                                        {u"gstRate"_s, QJsonValue::Null}}}),
                         [](const auto &info) { return std::string(info.param.name); });

class ExpenseItemDialogTest : public testing::Test
{
protected:
    // Both ways of saving are answered: POST for a new item and PUT for the stored i1.
    ExpenseItemDialogTest()
    {
        backend.service.on("POST", u"/expense-items"_s, FakeAnswer::json(QJsonArray {}, 201));
        backend.service.on("PUT", u"/expense-items/i1"_s, FakeAnswer::json(QJsonArray {}));
        window.show();
    }

    // Presses save and returns the body of the last matching request. If none comes before the
    // wait ends, the result is an empty object, which fails the caller's comparison and not this
    // helper. The dialog must be a SubmitDialogBase, as the cast does not check it.
    QJsonObject saved(QDialog *dialog, const QByteArray &method, const QString &path)
    {
        static_cast<SubmitDialogBase *>(dialog)->saveButton()->click();
        test::waitUntil([&] { return !backend.service.requestsTo(method, path).isEmpty(); });
        const auto sent = backend.service.requestsTo(method, path);
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

    ExpensesBackend backend;
    QWidget window;
};

TEST_F(ExpenseItemDialogTest, WithGstOffOnlyNameAndPriceShowAndNoRateIsSent)
{
    QDialog *dialog = showExpenseItemDialog(&window, backend.expenses, false);
    // The code field is not created at all, yet the body below still carries an empty hsnCode and
    // a null rate.
    EXPECT_EQ(dialog->findChild<QLineEdit *>(u"itemHsn"_s), nullptr);
    dialog->findChild<QLineEdit *>(u"itemName"_s)->setText(u"Tea"_s);
    dialog->findChild<QLineEdit *>(u"itemPrice"_s)->setText(u"1,500"_s);
    EXPECT_EQ(saved(dialog, "POST", u"/expense-items"_s),
              (QJsonObject {{u"name"_s, u"Tea"_s},
                            {u"price"_s, 1500},
                            {u"hsnCode"_s, u""_s},
                            {u"gstRate"_s, QJsonValue::Null}}));
}

TEST_F(ExpenseItemDialogTest, AStoredRateOffTheListIsSentUnchangedUntilChanged)
{
    // 7.5 is not among the rates the box offers, so the box has no entry that could show it.
    const ExpenseItemDef item {u"i1"_s, u"Diesel"_s, 90, u"2710"_s, 7.5, 0};
    QDialog *dialog = showExpenseItemDialog(&window, backend.expenses, false, item);
    auto *rate = dialog->findChild<QComboBox *>(u"itemGstRate"_s);
    ASSERT_NE(rate, nullptr); // the item has a rate, so the GST fields show with GST off
    EXPECT_EQ(rate->currentText(), u"None"_s);
    // Reading the rate from the box would send none and lose the 7.5. The stored rate goes out as
    // it was, since the box was not touched.
    EXPECT_EQ(saved(dialog, "PUT", u"/expense-items/i1"_s).value(u"gstRate"_s).toDouble(), 7.5);
}

TEST_F(ExpenseItemDialogTest, ANegativePriceIsRefusedAtTheField)
{
    QDialog *dialog = showExpenseItemDialog(&window, backend.expenses, true);
    dialog->findChild<QLineEdit *>(u"itemName"_s)->setText(u"Tea"_s);
    dialog->findChild<QLineEdit *>(u"itemPrice"_s)->setText(u"-5"_s);
    dialog->findChild<QLineEdit *>(u"itemHsn"_s)->setText(u"123"_s);
    static_cast<SubmitDialogBase *>(dialog)->saveButton()->click();
    // Gives a request that should not have been made the time to arrive; without it the empty list
    // would prove nothing.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/expense-items"_s).isEmpty());
    // The dialog stays open, so the price can be corrected.
    EXPECT_TRUE(dialog->isVisible());
}

TEST(ExpenseItemsScreenDetails, ShowOnlyThePartsThatApply)
{
    // A price of 0, no code and no rate each leave their part out, and with all three missing the
    // text is empty.
    EXPECT_EQ(ExpenseItemsScreen::detailsOf(ExpenseItemDef {u"a"_s, u"Tea"_s, 0, {}, {}, 0}), QString());
    // A rate of 0 is a rate and is shown as "GST 0%"; only a missing one is left out. The parts
    // are joined by a middle dot.
    EXPECT_EQ(ExpenseItemsScreen::detailsOf(ExpenseItemDef {u"a"_s, u"Fuel"_s, 100, u"2710"_s, 0, 0}),
              u"Usual price ₹ 100.00 · GST 0% · HSN/SAC 2710"_s);
}

} // namespace
} // namespace orvane

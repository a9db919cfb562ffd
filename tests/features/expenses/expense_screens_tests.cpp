#include "expenses_backend.h"
#include "features/expenses/expense_form_cubit.h"
#include "features/expenses/expense_form_screen.h"
#include "features/expenses/expense_item_dialog.h"
#include "features/expenses/expense_items_screen.h"
#include "features/expenses/expenses_bloc.h"
#include "features/expenses/expenses_screen.h"
#include "shared/field_highlight.h"
#include "shared/submit_dialog_base.h"
#include "support/run_task.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace Qt::StringLiterals;
using test::ExpensesBackend;
using test::FakeAnswer;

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

    ExpenseFormScreen *open(std::optional<QString> categoryId = {})
    {
        auto *screen = new ExpenseFormScreen(ExpenseFormScreen::Deps {backend.expenses, backend.cashBank,
                                                                      backend.bus, &backend.firmRepo,
                                                                      [this] {
                                                                          ++closed;
                                                                      }},
                                             std::move(categoryId), std::nullopt, &window);
        screen->resize(1100, 800);
        screen->show();
        EXPECT_TRUE(
            test::waitUntil([&] { return screen->holder().state().loadStatus == LoadStatus::success; }));
        return screen;
    }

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

    ExpensesBackend backend;
    QWidget window;
    int closed = 0;
};

// Category, a line picked from the type-ahead with Enter, a quantity, and save: all from the keyboard.
TEST_F(ExpenseFormScreenTest, AKeyboardWalkSavesTheExpense)
{
    ExpenseFormScreen *screen = open();
    QComboBox *category = screen->categoryBox();
    category->setFocus();
    QTest::keyClick(category, Qt::Key_Down);
    EXPECT_EQ(screen->holder().state().categoryId, u"c1"_s);

    const int first = screen->holder().state().lines.at(0).id;
    auto *name = qobject_cast<QLineEdit *>(screen->lineInput(first, u"name"_s));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, u"pet"_s);
    QAbstractItemView *popup = name->completer()->popup();
    ASSERT_TRUE(test::waitUntil([&] { return popup->isVisible(); }));
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().lines.at(0).name == u"Petrol"_s; }));
    EXPECT_EQ(name->text(), u"Petrol"_s);
    EXPECT_EQ(screen->holder().state().lines.size(), 2); // a blank line follows the last

    auto *qty = qobject_cast<QLineEdit *>(screen->lineInput(first, u"qty"_s));
    qty->selectAll();
    QTest::keyClicks(qty, u"2"_s);
    EXPECT_EQ(screen->totalLabel()->text(), u"₹ 236.00"_s);

    screen->saveButton()->setFocus();
    QTest::keyClick(screen->saveButton(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
    const QJsonObject body = backend.service.requestsTo("POST", u"/expenses"_s).last().json().toObject();
    EXPECT_EQ(body.value(u"categoryId"_s), u"c1"_s);
    const QJsonArray lines = body.value(u"lines"_s).toArray();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(
        lines[0].toObject(),
        (QJsonObject {{u"name"_s, u"Petrol"_s}, {u"quantity"_s, 2}, {u"price"_s, 100}, {u"gstRate"_s, 18}}));
}

TEST_F(ExpenseFormScreenTest, AddingACategoryFromTheChoiceSelectsItAndCancelKeepsTheFormer)
{
    ExpenseFormScreen *screen = open(u"c1"_s);
    QComboBox *category = screen->categoryBox();
    const int addEntry = category->count() - 1;
    EXPECT_EQ(category->itemText(addEntry), u"+ Add new category"_s);

    category->setCurrentIndex(addEntry);
    Q_EMIT category->activated(addEntry);
    QDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Add Expense Category"_s);
    static_cast<SubmitDialogBase *>(dialog)->cancelButton()->click();
    QTest::qWait(20);
    EXPECT_EQ(screen->holder().state().categoryId, u"c1"_s);
    EXPECT_EQ(category->currentText(), u"Fuel"_s);

    backend.service.on("POST", u"/expense-categories"_s,
                       FakeAnswer::json(ExpensesBackend::category(u"c2"_s, u"Travel"_s), 201));
    backend.service.on("GET", u"/expense-categories"_s,
                       FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"c1"_s, u"Fuel"_s),
                                                    ExpensesBackend::category(u"c2"_s, u"Travel"_s)}));
    category->setCurrentIndex(category->count() - 1);
    Q_EMIT category->activated(category->count() - 1);
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto *nameBox = dialog->findChild<QLineEdit *>(u"expenseCategoryName"_s);
    QTest::keyClicks(nameBox, u"Travel"_s);
    QTest::keyClick(nameBox, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().categoryId == u"c2"_s; }));
    ASSERT_TRUE(test::waitUntil([&] { return category->currentText() == u"Travel"_s; }));
}

TEST_F(ExpenseFormScreenTest, AFailedCheckFramesTheRowWithoutSending)
{
    ExpenseFormScreen *screen = open(u"c1"_s);
    const int first = screen->holder().state().lines.at(0).id;
    screen->holder().lineNameChanged(first, u"Tea"_s);
    screen->holder().linePriceChanged(first, u"5"_s);
    screen->save(false);
    const QString key = u"row:"_s + QString::number(first);
    ASSERT_TRUE(test::waitUntil([&] { return screen->holder().state().issue.has_value(); }));
    EXPECT_EQ(screen->holder().state().issue->key, key);
    ASSERT_NE(screen->highlightOf(key), nullptr);
    EXPECT_TRUE(screen->highlightOf(key)->active());
    EXPECT_FALSE(screen->highlightOf(u"category"_s)->active());
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/expenses"_s).isEmpty());
    EXPECT_EQ(closed, 0);
}

TEST(ExpensesScreenRoutes, AreEncoded)
{
    EXPECT_EQ(ExpensesScreen::newExpenseLocation(std::nullopt), u"/expenses/new"_s);
    EXPECT_EQ(ExpensesScreen::newExpenseLocation(u"a&b=c"_s), u"/expenses/new?categoryId=a%26b%3Dc"_s);
    EXPECT_EQ(ExpensesScreen::editLocation(u"x/y"_s), u"/expenses/x%2Fy/edit"_s);
}

TEST(ExpensesScreenTest, AddExpenseFollowsTheChosenCategory)
{
    ExpensesBackend backend;
    backend.service.on("GET", u"/expense-categories"_s, FakeAnswer::json(QJsonArray {}));
    QStringList pushed;
    ExpensesScreen screen(
        backend.expenses, backend.bus, backend.dialogs, [] { return u"Shop"_s; },
        [&](const QString &location) { pushed << location; });
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return screen.holder().state().expensesStatus == LoadStatus::success; }));
    screen.addExpense();
    EXPECT_EQ(pushed, QStringList {u"/expenses/new"_s});
    ASSERT_NE(screen.detail(), nullptr);
    EXPECT_FALSE(screen.detail()->findChildren<QLabel *>().isEmpty());
}

// ---- expense items ----

struct ItemBodyCase
{
    const char *name;
    QString price;
    std::optional<double> rate;
    QJsonObject expected;
};

class ExpenseItemBody : public testing::TestWithParam<ItemBodyCase>
{ };

TEST_P(ExpenseItemBody, ReadsThePriceAsItsCheckDoes)
{
    const ItemBodyCase &c = GetParam();
    EXPECT_EQ(expenseItemBody(u" Petrol "_s, c.price, u" 2710 "_s, c.rate), c.expected);
}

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
    ExpenseItemDialogTest()
    {
        backend.service.on("POST", u"/expense-items"_s, FakeAnswer::json(QJsonArray {}, 201));
        backend.service.on("PUT", u"/expense-items/i1"_s, FakeAnswer::json(QJsonArray {}));
        window.show();
    }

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
    const ExpenseItemDef item {u"i1"_s, u"Diesel"_s, 90, u"2710"_s, 7.5, 0};
    QDialog *dialog = showExpenseItemDialog(&window, backend.expenses, false, item);
    auto *rate = dialog->findChild<QComboBox *>(u"itemGstRate"_s);
    ASSERT_NE(rate, nullptr); // the item has a rate, so the GST fields show with GST off
    EXPECT_EQ(rate->currentText(), u"None"_s);
    EXPECT_EQ(saved(dialog, "PUT", u"/expense-items/i1"_s).value(u"gstRate"_s).toDouble(), 7.5);
}

TEST_F(ExpenseItemDialogTest, ANegativePriceIsRefusedAtTheField)
{
    QDialog *dialog = showExpenseItemDialog(&window, backend.expenses, true);
    dialog->findChild<QLineEdit *>(u"itemName"_s)->setText(u"Tea"_s);
    dialog->findChild<QLineEdit *>(u"itemPrice"_s)->setText(u"-5"_s);
    dialog->findChild<QLineEdit *>(u"itemHsn"_s)->setText(u"123"_s);
    static_cast<SubmitDialogBase *>(dialog)->saveButton()->click();
    QTest::qWait(100);
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/expense-items"_s).isEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST(ExpenseItemsScreenDetails, ShowOnlyThePartsThatApply)
{
    EXPECT_EQ(ExpenseItemsScreen::detailsOf(ExpenseItemDef {u"a"_s, u"Tea"_s, 0, {}, {}, 0}), QString());
    EXPECT_EQ(ExpenseItemsScreen::detailsOf(ExpenseItemDef {u"a"_s, u"Fuel"_s, 100, u"2710"_s, 0, 0}),
              u"Usual price ₹ 100.00 · GST 0% · HSN/SAC 2710"_s);
}

} // namespace
} // namespace orvane

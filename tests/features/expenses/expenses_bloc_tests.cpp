/*
 * Checks how ExpensesBloc keeps its category list, the chosen category and that category's
 * expenses in step while answers arrive late, fail or follow a delete. The bloc tests post events
 * with add and then wait with waitUntil or settle, because the answers come over a loopback
 * service. The fixture registers two categories with one expense each before it builds the bloc,
 * and a test replaces an answer by registering the same path again. The last test works on a plain
 * ExpensesState and needs no service.
 */
#include "expenses_backend.h"
#include "features/expenses/expenses_bloc.h"
#include "support/run_task.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace Qt::StringLiterals;
using test::ExpensesBackend;
using test::FakeAnswer;

// Only the id and the category vary, so a test tells the two lists apart by id: a1 belongs to
// category A and b1 to category B.
QJsonObject expenseRow(const QString &id, const QString &categoryId)
{
    return {{u"id"_s, id},
            {u"categoryId"_s, categoryId},
            {u"categoryName"_s, u"x"_s},
            {u"expenseDate"_s, u"2026-12-01"_s},
            {u"total"_s, 10},
            {u"paymentMode"_s, u"cash"_s}};
}

class ExpensesBlocTest : public testing::Test
{
protected:
    ExpensesBlocTest()
    {
        backend.service.on(
            "GET", u"/expense-categories"_s,
            FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"A"_s, u"Staff food"_s, 50),
                                         ExpensesBackend::category(u"B"_s, u"Rent"_s, 900)}));
        backend.service.on("GET", u"/expenses?categoryId=A"_s,
                           FakeAnswer::json(QJsonArray {expenseRow(u"a1"_s, u"A"_s)}));
        backend.service.on("GET", u"/expenses?categoryId=B"_s,
                           FakeAnswer::json(QJsonArray {expenseRow(u"b1"_s, u"B"_s)}));
        bloc = std::make_shared<ExpensesBloc>(backend.expenses, backend.bus);
    }

    // Waits for the expenses and not just for the categories: they come from a second request,
    // which can be sent only once a category is chosen.
    void loaded()
    {
        bloc->add(ExpensesRequested {});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().expensesStatus == LoadStatus::success; }));
    }

    ExpensesBackend backend;
    std::shared_ptr<ExpensesBloc> bloc;
};

TEST_F(ExpensesBlocTest, TheFirstLoadChoosesTheFirstCategory)
{
    loaded();
    EXPECT_EQ(bloc->state().selectedId, u"A"_s);
    ASSERT_EQ(bloc->state().expenses.size(), 1);
    EXPECT_EQ(bloc->state().expenses[0].id, u"a1"_s);
}

// While no category is held, a reload shows the loading state again (the failure view gives way to it).
TEST_F(ExpensesBlocTest, ARetryAfterAFailedFirstLoadShowsLoading)
{
    backend.service.onSequence(
        "GET", u"/expense-categories"_s,
        {FakeAnswer::error(500, u"Down"_s),
         FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"A"_s, u"Rent"_s, 9)})});
    bloc->add(ExpensesRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    bloc->add(ExpensesRequested {});
    // Read with no wait in between: the event has to move the status off failure before add
    // returns, since the answer may turn it into success as soon as the event loop runs.
    EXPECT_EQ(bloc->state().status, LoadStatus::loading);
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
    EXPECT_EQ(bloc->state().selectedId, u"A"_s);
}

TEST_F(ExpensesBlocTest, ACategoryChosenWhileAnotherLoadsWins)
{
    loaded();
    // The delay makes A's answer, though asked for first, come after B's. A bloc that stored each
    // answer as it came would end up showing a1 under the choice B.
    backend.service.on("GET", u"/expenses?categoryId=A"_s,
                       FakeAnswer::json(QJsonArray {expenseRow(u"a1"_s, u"A"_s)}).after(300));
    bloc->add(ExpenseCategorySelected {u"A"_s});
    bloc->add(ExpenseCategorySelected {u"B"_s});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().expensesStatus == LoadStatus::success; }));
    ASSERT_TRUE(backend.service.settle()); // A's answer arrives last
    EXPECT_EQ(bloc->state().selectedId, u"B"_s);
    ASSERT_EQ(bloc->state().expenses.size(), 1);
    EXPECT_EQ(bloc->state().expenses[0].id, u"b1"_s);
}

TEST_F(ExpensesBlocTest, AFailureForACategoryNoLongerChosenIsDropped)
{
    loaded();
    backend.service.on("GET", u"/expenses?categoryId=A"_s, FakeAnswer::error(500, u"boom"_s).after(200));
    bloc->add(ExpenseCategorySelected {u"A"_s});
    bloc->add(ExpenseCategorySelected {u"B"_s});
    // Waits for the late failure as well, so the two checks below look at the state after it has
    // arrived and not before.
    ASSERT_TRUE(backend.service.settle());
    EXPECT_EQ(bloc->state().expensesStatus, LoadStatus::success);
    EXPECT_EQ(bloc->state().error, std::nullopt);
}

TEST_F(ExpensesBlocTest, DeletingTheChosenCategoryMovesTheChoiceToTheFirstLeft)
{
    loaded();
    bloc->add(ExpenseCategorySelected {u"B"_s});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().expensesStatus == LoadStatus::success; }));
    backend.service.on("DELETE", u"/expense-categories/B"_s, FakeAnswer::json(QJsonObject {}));
    // The shorter list is registered before the delete is posted, so the reload that follows the
    // delete finds only A.
    backend.service.on("GET", u"/expense-categories"_s,
                       FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"A"_s, u"Staff food"_s)}));
    bloc->add(ExpenseCategoryDeleted {u"B"_s});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().categories.size() == 1; }));
    // The list shrinks first; this second wait is for A's expenses, which load once the choice has
    // moved off the deleted B.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().expensesStatus == LoadStatus::success; }));
    EXPECT_EQ(bloc->state().selectedId, u"A"_s);

    backend.service.on("DELETE", u"/expense-categories/A"_s, FakeAnswer::json(QJsonObject {}));
    backend.service.on("GET", u"/expense-categories"_s, FakeAnswer::json(QJsonArray {}));
    bloc->add(ExpenseCategoryDeleted {u"A"_s});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().categories.isEmpty(); }));
    EXPECT_EQ(bloc->state().selectedId, std::nullopt);
    // With no category left there is nothing to choose, and the expenses of the one just deleted
    // have to go too.
    EXPECT_TRUE(bloc->state().expenses.isEmpty());
}

TEST_F(ExpensesBlocTest, AFailedDeleteKeepsTheListsAndReports)
{
    loaded();
    backend.service.on("DELETE", u"/expenses/a1"_s, FakeAnswer::error(409, u"Books are closed"_s));
    bloc->add(ExpenseDeleted {u"a1"_s});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().error.has_value(); }));
    EXPECT_EQ(bloc->state().error, u"Books are closed"_s);
    // The row stays because the delete was refused, and the error above is the service's own
    // message.
    EXPECT_EQ(bloc->state().expenses.size(), 1);
}

TEST(ExpensesStateSearch, MatchesTrimmedTextCaseAside)
{
    ExpensesState s;
    s.categories = {ExpenseCategory {u"A"_s, u"Staff food"_s, 0}, ExpenseCategory {u"B"_s, u"Rent"_s, 0}};
    s.selectedId = u"B"_s;
    s.search = u"  FOOD "_s;
    // The search comes down to "food", which is found in "Staff food" and not in "Rent". The
    // chosen B is therefore hidden from visible() while selected() still finds it.
    ASSERT_EQ(s.visible().size(), 1);
    EXPECT_EQ(s.visible()[0].id, u"A"_s);
    ASSERT_NE(s.selected(), nullptr); // a hidden choice stays chosen
    EXPECT_EQ(s.selected()->id, u"B"_s);
}

} // namespace
} // namespace orvane

/*
 * Describes the expenses repository as a table in which each row pairs one call with the HTTP
 * method, path, query and body it should send, the answer it gets back, and the data topics that
 * go with it. Reads pick a value out of the answer, while writes mostly leave the checking to the
 * row's own fields. Expenses, their categories and item definitions go through the same
 * repository, and the macro at the end hands the rows to the shared harness.
 */
#include "data/repositories/expenses_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace expenses_repository_cases {

using Repo = ExpensesRepository;
using ExpensesTable = RepoTable<Repo>;

// One text serves both as a list entry and as the answer to a single read or a save, so a field
// removed here affects all of those rows.
const char *kExpense = R"({"id":"e1","categoryId":"c1","categoryName":"Travel","expenseDate":"2024-04-02",
    "total":300,"paymentMode":"cash","subtotal":300,"roundOff":0,"lines":[]})";
// These lists must stay above kCases: namespace-scope objects in one file are initialised from top
// to bottom, and the rows copy them.
const QList<DataTopic> kExpenseTopics {DataTopic::expenses, DataTopic::accounts};
const QList<DataTopic> kExpensesOnly {DataTopic::expenses};

// Used both as the expected body and as the argument to save, so those rows describe a body that
// is passed on unchanged.
QJsonObject expenseBody()
{
    return parse(R"({"categoryId":"c1","total":300})").toObject();
}

// A save without an id posts to the collection. With an id, expenses and item definitions use PUT
// but categories use PATCH. Only the reads leave the topics out.
const std::vector<RepoCase<Repo>> kCases = {
    {"ListOfACategory", "GET", "/expenses", "categoryId=c1", std::nullopt, listOf({kExpense}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.list(QStringLiteral("c1"))).size(), 1);
     }},
    {"Get", "GET", "/expenses/e1", "", std::nullopt, parse(kExpense),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.get(QStringLiteral("e1"))).id, QStringLiteral("e1"));
     }},
    {"SaveNewPosts", "POST", "/expenses", "", expenseBody(), parse(kExpense),
     [](Repo &r) { runTask(r.save(std::nullopt, expenseBody())); }, kExpenseTopics},
    {"SaveChangedPuts", "PUT", "/expenses/e1", "", expenseBody(), parse(kExpense),
     [](Repo &r) { runTask(r.save(QStringLiteral("e1"), expenseBody())); }, kExpenseTopics},
    {"Delete", "DELETE", "/expenses/e1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.del(QStringLiteral("e1"))); }, kExpenseTopics},
    {"Categories", "GET", "/expense-categories", "", std::nullopt, listOf({R"({"id":"c1","name":"Travel"})"}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.categories()).first().name, QStringLiteral("Travel"));
     }},
    {"SaveCategoryNewPosts", "POST", "/expense-categories", "", parse(R"({"name":"Travel"})"),
     parse(R"({"id":"c1","name":"Travel"})"),
     [](Repo &r) { runTask(r.saveCategory(std::nullopt, QStringLiteral("Travel"))); }, kExpensesOnly},
    {"RenameCategoryPatches", "PATCH", "/expense-categories/c1", "", parse(R"({"name":"Trips"})"),
     parse(R"({"id":"c1","name":"Trips"})"),
     [](Repo &r) { runTask(r.saveCategory(QStringLiteral("c1"), QStringLiteral("Trips"))); }, kExpensesOnly},
    {"DeleteCategory", "DELETE", "/expense-categories/c1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteCategory(QStringLiteral("c1"))); }, kExpensesOnly},
    {"ItemDefs", "GET", "/expense-items", "", std::nullopt, listOf({R"({"id":"x1","name":"Fuel"})"}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.itemDefs()).size(), 1);
     }},
    {"SaveItemDefAnswersTheWholeList", "POST", "/expense-items", "", parse(R"({"name":"Fuel","price":100})"),
     parse("[]"),
     [](Repo &r) {
         // The answer here is the list of definitions rather than the saved one, so an empty array
         // is valid and gives an empty result.
         EXPECT_TRUE(runTask(r.saveItemDef(std::nullopt, parse(R"({"name":"Fuel","price":100})").toObject()))
                         .isEmpty());
     },
     kExpensesOnly},
    {"SaveItemDefChangedPuts", "PUT", "/expense-items/x1", "", parse(R"({"name":"Fuel"})"),
     listOf({R"({"id":"x1","name":"Fuel"})"}),
     [](Repo &r) { runTask(r.saveItemDef(QStringLiteral("x1"), parse(R"({"name":"Fuel"})").toObject())); },
     kExpensesOnly},
    {"DeleteItemDef", "DELETE", "/expense-items/x1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteItemDef(QStringLiteral("x1"))); }, kExpensesOnly},
};

ORVANE_REPOSITORY_TABLE(ExpensesTable, kCases);

} // namespace expenses_repository_cases
} // namespace orvane::test

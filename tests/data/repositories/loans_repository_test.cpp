/*
 * Checks LoansRepository against a loopback server through a table whose rows pair the expected
 * request with the JSON answered and the call that should cause it. Each row's call is run three
 * times, against the listed answer, a 422 error and a refused connection, so it must make exactly
 * one request and keep no state between runs. Rows that write expect topics on the change bus;
 * rows that read expect none.
 */
#include "data/repositories/loans_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace loans_repository_cases {

using Repo = LoansRepository;
using LoansTable = RepoTable<Repo>;

// The opening balance and the balance differ on purpose: the List row expects 90000, so reading
// the wrong field would show.
const char *kLoan = R"({"id":"l1","name":"Car loan","openingBalance":100000,"balanceDate":"2024-04-01",
    "balance":90000})";
// Topics are compared as an ordered list, so announcing accounts before loans fails the row.
const QList<DataTopic> kLoanTopics {DataTopic::loans, DataTopic::accounts};

QJsonObject txnBody()
{
    return parse(R"({"kind":"emi","principal":5000,"interest":800,"date":"2024-05-01"})").toObject();
}

const std::vector<RepoCase<Repo>> kCases = {
    {"List", "GET", "/loan-accounts", "", std::nullopt, listOf({kLoan}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.list()).first().balance, 90000);
     }},
    {"SaveNewPosts", "POST", "/loan-accounts", "", parse(R"({"name":"Car loan"})"), parse(kLoan),
     [](Repo &r) { runTask(r.save(std::nullopt, parse(R"({"name":"Car loan"})").toObject())); }, kLoanTopics},
    {"SaveChangedPatches", "PATCH", "/loan-accounts/l1", "", parse(R"({"name":"Car loan"})"), parse(kLoan),
     [](Repo &r) { runTask(r.save(QStringLiteral("l1"), parse(R"({"name":"Car loan"})").toObject())); },
     kLoanTopics},
    {"Delete", "DELETE", "/loan-accounts/l1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.del(QStringLiteral("l1"))); }, kLoanTopics},
    {"TransactionsWithoutIdsRead", "GET", "/loan-accounts/l1/transactions", "", std::nullopt,
     listOf({R"({"kind":"emi","type":"EMI","date":"2024-05-01","principal":5000,"interest":800,"total":5800,
        "balance":95000})"}),
     [](Repo &r) {
         // The answered transaction has no id key; reading it must leave the id unset and not
         // throw.
         EXPECT_FALSE(runTask(r.transactions(QStringLiteral("l1"))).first().id);
     }},
    {"AddTransactionUnderItsLoan", "POST", "/loan-accounts/l1/transactions", "", txnBody(), parse("{}"),
     [](Repo &r) { runTask(r.addTransaction(QStringLiteral("l1"), txnBody())); }, kLoanTopics},
    {"UpdateTransactionByItsOwnId", "PUT", "/loan-transactions/lt9", "", txnBody(), parse("{}"),
     [](Repo &r) { runTask(r.updateTransaction(QStringLiteral("lt9"), txnBody())); }, kLoanTopics},
    {"DeleteTransactionByItsOwnId", "DELETE", "/loan-transactions/lt9", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteTransaction(QStringLiteral("lt9"))); }, kLoanTopics},
};

ORVANE_REPOSITORY_TABLE(LoansTable, kCases);

} // namespace loans_repository_cases
} // namespace orvane::test

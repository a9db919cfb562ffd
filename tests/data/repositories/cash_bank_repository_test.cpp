/*
 * Checks the requests, results and announcements of CashBankRepository for bank accounts, cash,
 * cheques and fund adjustments. Table rows pair a call with its expected request and a prepared
 * answer; the rows that change data also expect the accounts topic. Two separate tests cover
 * answers that cannot be read, one for a plain read and one for a save that must still be
 * announced.
 */
#include "data/repositories/cash_bank_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace cash_bank_repository_cases {

using Repo = CashBankRepository;
using CashBankTable = RepoTable<Repo>;

const char *kAccount =
    R"({"id":"b1","name":"HDFC","openingBalance":0,"openingDate":"2024-04-01","balance":900})";
const char *kTxn = R"({"source":"payment_in","id":"t1","type":"Payment-In","name":"Ravi","date":"2024-04-02",
    "amount":500,"paymentMode":"cheque","status":"open"})";
const QList<DataTopic> kAccounts {DataTopic::accounts};

// A cheque is addressed by its source and id together, so only the source is varied: payment_in
// gives /cheques/payment_in/t1/deposit and sale gives /cheques/sale/t1/deposit.
MoneyTxn cheque(const QString &source)
{
    MoneyTxn row = MoneyTxn::fromJson(parse(kTxn).toObject());
    row.source = source;
    return row;
}

// Serves both as the argument and as the expected body, so the adjustment rows hold only if the
// repository sends the object on unchanged.
QJsonObject adjustmentBody()
{
    return parse(R"({"kind":"cash_to_bank","bankAccountId":"b1","amount":100,"date":"2024-04-03"})")
        .toObject();
}

// Changing an account sends PATCH, while changing an adjustment sends PUT with the full body. As
// elsewhere, std::nullopt for the id means a new record and a POST.
const std::vector<RepoCase<Repo>> kCases = {
    {"Accounts", "GET", "/bank-accounts", "", std::nullopt, listOf({kAccount}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.accounts()).first().balance, 900);
     }},
    {"SaveAccountNewPosts", "POST", "/bank-accounts", "", parse(R"({"name":"HDFC"})"), parse(kAccount),
     [](Repo &r) { runTask(r.saveAccount(std::nullopt, parse(R"({"name":"HDFC"})").toObject())); },
     kAccounts},
    {"SaveAccountChangedPatches", "PATCH", "/bank-accounts/b1", "", parse(R"({"name":"HDFC"})"),
     parse(kAccount),
     [](Repo &r) { runTask(r.saveAccount(QStringLiteral("b1"), parse(R"({"name":"HDFC"})").toObject())); },
     kAccounts},
    {"DeleteAccount", "DELETE", "/bank-accounts/b1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteAccount(QStringLiteral("b1"))); }, kAccounts},
    {"AccountTransactions", "GET", "/bank-accounts/b1/transactions", "", std::nullopt, listOf({kTxn}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.accountTransactions(QStringLiteral("b1"))).size(), 1);
     }},
    {"CashWithEmptyRows", "GET", "/cash-in-hand", "", std::nullopt,
     parse(R"({"balance":1200.5,"transactions":[]})"),
     [](Repo &r) {
         // An empty transactions array is valid and gives an empty list; leaving the key out is a
         // failure, as tested below the table.
         EXPECT_EQ(runTask(r.cash()), (CashInHand {1200.5, {}}));
     }},
    {"Cheques", "GET", "/cheques", "", std::nullopt, listOf({kTxn}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.cheques()).first().status, QStringLiteral("open"));
     }},
    {"DepositChequeOfAPayment", "POST", "/cheques/payment_in/t1/deposit", "",
     parse(R"({"bankAccountId":"b1"})"), parse("{}"),
     [](Repo &r) { runTask(r.depositCheque(cheque(QStringLiteral("payment_in")), QStringLiteral("b1"))); },
     kAccounts},
    {"DepositChequeOfAnInvoice", "POST", "/cheques/sale/t1/deposit", "", parse(R"({"bankAccountId":"b1"})"),
     parse("{}"),
     [](Repo &r) { runTask(r.depositCheque(cheque(QStringLiteral("sale")), QStringLiteral("b1"))); },
     kAccounts},
    {"ReopenChequeHasNoBody", "POST", "/cheques/sale/t1/reopen", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.reopenCheque(cheque(QStringLiteral("sale")))); }, kAccounts},
    {"AdjustmentAsItCame", "GET", "/fund-adjustments/f1", "", std::nullopt,
     parse(R"({"id":"f1","extra":[1]})"),
     [](Repo &r) {
         // The adjustment comes back as raw JSON, not as a record, so a key such as extra survives
         // the trip.
         EXPECT_EQ(runTask(r.adjustment(QStringLiteral("f1"))),
                   parse(R"({"id":"f1","extra":[1]})").toObject());
     }},
    {"CreateAdjustment", "POST", "/fund-adjustments", "", adjustmentBody(), parse("{}"),
     [](Repo &r) { runTask(r.createAdjustment(adjustmentBody())); }, kAccounts},
    {"UpdateAdjustmentPuts", "PUT", "/fund-adjustments/f1", "", adjustmentBody(), parse("{}"),
     [](Repo &r) { runTask(r.updateAdjustment(QStringLiteral("f1"), adjustmentBody())); }, kAccounts},
    {"DeleteAdjustment", "DELETE", "/fund-adjustments/f1", "", std::nullopt, parse("{}"),
     [](Repo &r) { runTask(r.deleteAdjustment(QStringLiteral("f1"))); }, kAccounts},
};

ORVANE_REPOSITORY_TABLE(CashBankTable, kCases);

// A balance on its own is not enough: missing transactions must not pass for an empty list, which
// would look like cash without any movements.
TEST(CashBankRepositoryReads, CashWithoutTransactionsFails)
{
    Harness h;
    h.service.on("GET", QStringLiteral("/cash-in-hand"), FakeAnswer::json(parse(R"({"balance":10})")));
    CashBankRepository repo(h.api, h.bus);
    EXPECT_THROW(runTask(repo.cash()), JsonReadError);
}

TEST(CashBankRepositoryReads, SaveAccountAnnouncesEvenWhenTheAnswerCannotBeRead)
{
    Harness h;
    // The service accepts the request but answers with an array where an account object is
    // expected, so reading the result fails after the save went through.
    h.service.on("POST", QStringLiteral("/bank-accounts"), FakeAnswer::json(parse("[]")));
    CashBankRepository repo(h.api, h.bus);
    EXPECT_ANY_THROW(runTask(repo.saveAccount(std::nullopt, QJsonObject())));
    // The topic is announced exactly once despite the exception. The account may already exist on
    // the server, so listeners have to hear of it even though the caller gets no record back.
    EXPECT_EQ(h.topics, QList<DataTopic> {DataTopic::accounts});
}

} // namespace cash_bank_repository_cases
} // namespace orvane::test

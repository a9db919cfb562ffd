/*
 * Checks over plain HTTP calls how the service keeps cash, bank accounts, cheques and loans in
 * step. Each test creates its own records through the fixture's helpers, then reads balances and
 * statements back from other endpoints and compares them with sums worked out by hand. The owner's
 * token, fetched anew for each test, signs the helpers' requests; the last test adds a salesman's
 * token to check what that role is refused. Bank and loan figures are compared outright because
 * the account is new, while cash is shared by the firm and is compared with a reading taken
 * beforehand.
 */
#include "devserver_fixture.h"

#include <QDate>

namespace orvane::test {
namespace {

// Worked out once when the program starts, so the records of one run carry the same date even if
// it passes midnight.
const QString kToday = QDate::currentDate().toString(Qt::ISODate);

class CashBankEndToEnd : public DevServerTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the token is then taken for this test's requests.
        DevServerTest::SetUp();
        token = ownerToken();
    }

    double bankBalance(const QString &id)
    {
        // A reply without a numeric balance reads as 0 here, and the same goes for cash() and
        // loanBalance().
        return call("GET", QStringLiteral("/bank-accounts/") + id, token)
            .object()
            .value(QStringLiteral("balance"))
            .toDouble();
    }
    double cash()
    {
        return call("GET", QStringLiteral("/cash-in-hand"), token)
            .object()
            .value(QStringLiteral("balance"))
            .toDouble();
    }
    double loanBalance(const QString &id)
    {
        return call("GET", QStringLiteral("/loan-accounts/") + id, token)
            .object()
            .value(QStringLiteral("balance"))
            .toDouble();
    }
    QString created(const QString &path, const QJsonObject &body)
    {
        const Answer answer = call("POST", path, token, body);
        // EXPECT is used because a fatal assertion cannot stand in a method that returns a value.
        // On a refusal the test goes on with the id found in the reply, or an empty one, and the
        // service's message is printed with the failure.
        EXPECT_EQ(answer.status, 201) << answer.errorMessage().toStdString();
        return answer.object().value(QStringLiteral("id")).toString();
    }
    QString newAccount(double opening)
    {
        // The opening balance is dated today and appears as a row of its own in the account's
        // statement, which the tests count and add up.
        return created(QStringLiteral("/bank-accounts"),
                       QJsonObject {{QStringLiteral("name"), QStringLiteral("Main account")},
                                    {QStringLiteral("openingBalance"), opening},
                                    {QStringLiteral("openingDate"), kToday}});
    }
    QString partyId()
    {
        // Any party will do for these payments, so the first is taken; an empty list gives an
        // empty id.
        return call("GET", QStringLiteral("/parties"), token)
            .array()
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }
    QJsonObject chequeRow(const QString &id)
    {
        // A cheque has the id of the payment it came with, so tests pass the id returned by
        // creating the payment. Without a match the empty object's status reads as an empty
        // string, which equals neither "open" nor "closed".
        for (const QJsonValue &row : call("GET", QStringLiteral("/cheques"), token).array()) {
            if (row.toObject().value(QStringLiteral("id")).toString() == id)
                return row.toObject();
        }
        return {};
    }

    QString token;
};

TEST_F(CashBankEndToEnd, ACashToBankTransferMovesBothBalancesAndItsRowOpensTheAdjustment)
{
    const QString account = newAccount(10000);
    EXPECT_EQ(bankBalance(account), 10000);
    // Read before the transfer, because the cash may already hold money from other records.
    const double cashBefore = cash();
    const QString adjustment = created(QStringLiteral("/fund-adjustments"),
                                       QJsonObject {{QStringLiteral("kind"), QStringLiteral("cash_to_bank")},
                                                    {QStringLiteral("bankAccountId"), account},
                                                    {QStringLiteral("toBankAccountId"), QJsonValue::Null},
                                                    {QStringLiteral("amount"), 2000},
                                                    {QStringLiteral("date"), kToday},
                                                    {QStringLiteral("description"), QString()}});
    // 10,000 + 2,000 = 12,000 in the bank, and the same 2,000 has left the cash. Whole rupees are
    // exact in a double, so plain equality will do.
    EXPECT_EQ(bankBalance(account), 12000);
    EXPECT_EQ(cash(), cashBefore - 2000);
    // The list agrees with the one account.
    for (const QJsonValue &a : call("GET", QStringLiteral("/bank-accounts"), token).array()) {
        // The list may hold other accounts too, so the row is picked by id.
        if (a.toObject().value(QStringLiteral("id")).toString() == account) {
            EXPECT_EQ(a.toObject().value(QStringLiteral("balance")).toDouble(), 12000);
        }
    }
    // The account's statement: the opening balance and the transfer, whose row names the adjustment to edit.
    const QJsonArray rows =
        call("GET", QStringLiteral("/bank-accounts/") + account + QStringLiteral("/transactions"), token)
            .array();
    // The size is asserted first: one row for the opening balance and one for the transfer, with
    // no second row for the cash side.
    ASSERT_EQ(rows.size(), 2);
    QJsonObject transfer;
    for (const QJsonValue &r : rows) {
        // The row is found by its source, so the test does not depend on the order of the
        // statement. If none matches, transfer stays empty and the amount below reads 0 instead of
        // 2,000.
        if (r.toObject().value(QStringLiteral("source")).toString() == QStringLiteral("adjustment"))
            transfer = r.toObject();
    }
    EXPECT_EQ(transfer.value(QStringLiteral("amount")).toDouble(), 2000);
    EXPECT_EQ(transfer.value(QStringLiteral("id")).toString(), adjustment);
    // The row's id must work as an adjustment id, since that is what opens it for editing.
    EXPECT_EQ(call("GET", QStringLiteral("/fund-adjustments/") + adjustment, token)
                  .object()
                  .value(QStringLiteral("kind"))
                  .toString(),
              QStringLiteral("cash_to_bank"));
}

TEST_F(CashBankEndToEnd, AdjustmentsNeedTheAccountsTheirKindNames)
{
    const QString account = newAccount(0);
    // Posts a body that must be refused and hands back the message, so each case below also shows
    // which rule refused it.
    const auto refused = [&](const QJsonObject &body) {
        const Answer answer = call("POST", QStringLiteral("/fund-adjustments"), token, body);
        EXPECT_EQ(answer.status, 400);
        return answer.errorMessage();
    };
    // The amount is valid here, and what is lacking is the bankAccountId that this kind needs.
    EXPECT_EQ(refused({{QStringLiteral("kind"), QStringLiteral("bank_add")}, {QStringLiteral("amount"), 10}}),
              QStringLiteral("Select a bank account."));
    // Both ids are present and exist, so the refusal comes from their being the same account.
    EXPECT_EQ(refused({{QStringLiteral("kind"), QStringLiteral("bank_to_bank")},
                       {QStringLiteral("bankAccountId"), account},
                       {QStringLiteral("toBankAccountId"), account},
                       {QStringLiteral("amount"), 10}}),
              QStringLiteral("Choose two different accounts."));
    // Zero is the edge of the rule. This kind moves cash and names no bank account, so the message
    // is about the amount.
    EXPECT_EQ(refused({{QStringLiteral("kind"), QStringLiteral("cash_add")}, {QStringLiteral("amount"), 0}}),
              QStringLiteral("Amount must be greater than 0."));
    // The refused transfer named this account, and its balance must not have moved.
    EXPECT_EQ(bankBalance(account), 0);
}

TEST_F(CashBankEndToEnd, AChequeStaysOpenUntilDepositedAndCanBeReopened)
{
    const QString account = newAccount(10000);
    // The payment names no bank account: a cheque chooses its account when it is deposited.
    const QString payment = created(QStringLiteral("/payments"),
                                    QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                                 {QStringLiteral("partyId"), partyId()},
                                                 {QStringLiteral("amount"), 3000},
                                                 {QStringLiteral("paymentMode"), QStringLiteral("cheque")},
                                                 {QStringLiteral("paymentDate"), kToday}});
    EXPECT_EQ(chequeRow(payment).value(QStringLiteral("status")).toString(), QStringLiteral("open"));
    // An open cheque is not yet money in the bank, so the 3,000 must not show here.
    EXPECT_EQ(bankBalance(account), 10000);

    // The path names the kind of record and then its id, here the incoming payment that brought
    // the cheque.
    const QString deposit = QStringLiteral("/cheques/payment_in/") + payment + QStringLiteral("/deposit");
    EXPECT_EQ(call("POST", deposit, token, QJsonObject {{QStringLiteral("bankAccountId"), account}}).status,
              200);
    EXPECT_EQ(chequeRow(payment).value(QStringLiteral("status")).toString(), QStringLiteral("closed"));
    EXPECT_EQ(bankBalance(account), 13000);
    // A closed cheque cannot be deposited again; otherwise the same 3,000 would be counted twice
    // and give 16,000.
    EXPECT_EQ(call("POST", deposit, token, QJsonObject {{QStringLiteral("bankAccountId"), account}}).status,
              400);

    EXPECT_EQ(
        call("POST", QStringLiteral("/cheques/payment_in/") + payment + QStringLiteral("/reopen"), token)
            .status,
        200);
    EXPECT_EQ(chequeRow(payment).value(QStringLiteral("status")).toString(), QStringLiteral("open"));
    // Reopening takes the deposit back: 13,000 - 3,000 = 10,000.
    EXPECT_EQ(bankBalance(account), 10000);
}

TEST_F(CashBankEndToEnd, SplitPaymentsAndDocumentsMoveCashAndBankAlike)
{
    const QString account = newAccount(1000);
    const double cashBefore = cash();
    // One payment of 300 in two parts, 100 in cash and 200 by UPI. The parts add up to the amount,
    // and each carries its own mode in place of a single paymentMode.
    created(QStringLiteral("/payments"),
            QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                         {QStringLiteral("partyId"), partyId()},
                         {QStringLiteral("amount"), 300},
                         {QStringLiteral("paymentDate"), kToday},
                         {QStringLiteral("parts"),
                          QJsonArray {QJsonObject {{QStringLiteral("mode"), QStringLiteral("cash")},
                                                   {QStringLiteral("amount"), 100}},
                                      QJsonObject {{QStringLiteral("mode"), QStringLiteral("upi")},
                                                   {QStringLiteral("bankAccountId"), account},
                                                   {QStringLiteral("amount"), 200}}}}});
    created(QStringLiteral("/payments"),
            QJsonObject {{QStringLiteral("type"), QStringLiteral("out")},
                         {QStringLiteral("partyId"), partyId()},
                         {QStringLiteral("amount"), 50},
                         {QStringLiteral("paymentMode"), QStringLiteral("bank")},
                         {QStringLiteral("bankAccountId"), account},
                         {QStringLiteral("paymentDate"), kToday}});
    // The bank gets the UPI part and pays the outgoing 50, which gives 1,150. Cash gets its own
    // part of 100 and not the full 300.
    EXPECT_EQ(bankBalance(account), 1000 + 200 - 50);
    EXPECT_EQ(cash(), cashBefore + 100);
    // Every row of the account's statement adds up to its balance.
    double sum = 0;
    // Rows carry signed amounts, with the opening balance among them: 1,000 + 200 - 50 = 1,150. An
    // outgoing payment listed without its sign would give 1,250.
    for (const QJsonValue &row :
         call("GET", QStringLiteral("/bank-accounts/") + account + QStringLiteral("/transactions"), token)
             .array())
        sum += row.toObject().value(QStringLiteral("amount")).toDouble();
    EXPECT_EQ(sum, bankBalance(account));
}

TEST_F(CashBankEndToEnd, ALoanPaymentLowersWhatIsOutstandingWithinItsLimits)
{
    // No bank account is named for the loan or its payment, so this test is about the loan's own
    // balance.
    const QString loan = created(QStringLiteral("/loan-accounts"),
                                 QJsonObject {{QStringLiteral("name"), QStringLiteral("Machine loan")},
                                              {QStringLiteral("openingBalance"), 50000},
                                              {QStringLiteral("balanceDate"), kToday},
                                              {QStringLiteral("bankAccountId"), QJsonValue::Null}});
    const QString txns = QStringLiteral("/loan-accounts/") + loan + QStringLiteral("/transactions");
    const QString payment = created(txns,
                                    QJsonObject {{QStringLiteral("kind"), QStringLiteral("payment")},
                                                 {QStringLiteral("principal"), 10000},
                                                 {QStringLiteral("interest"), 500},
                                                 {QStringLiteral("date"), kToday},
                                                 {QStringLiteral("bankAccountId"), QJsonValue::Null}});
    // Principal alone lowers the debt: 50,000 - 10,000 = 40,000. The interest of 500 counts in the
    // row's total, 10,500, but not in the balance.
    EXPECT_EQ(loanBalance(loan), 40000);
    const QJsonArray statement = call("GET", txns, token).array();
    ASSERT_EQ(statement.size(), 2);
    // The payment is expected as the second row, with the balance left after it.
    EXPECT_EQ(statement[1].toObject().value(QStringLiteral("balance")).toDouble(), 40000);
    EXPECT_EQ(statement[1].toObject().value(QStringLiteral("total")).toDouble(), 10500);

    // Editing the payment: up to the whole 50,000, not beyond.
    const auto edit = [&](double principal) {
        return call("PUT", QStringLiteral("/loan-transactions/") + payment, token,
                    QJsonObject {{QStringLiteral("kind"), QStringLiteral("payment")},
                                 {QStringLiteral("principal"), principal},
                                 {QStringLiteral("interest"), 0},
                                 {QStringLiteral("date"), kToday}});
    };
    // The limit is what is owed without this payment. With 40,000 outstanding and 10,000 of it
    // already paid here, the new principal may reach 50,000; measured against 40,000 alone, the
    // valid edit below would be refused. The refused edit comes first, while the old principal
    // still stands.
    EXPECT_EQ(edit(50001).status, 400);
    EXPECT_EQ(edit(50000).status, 200);
    EXPECT_EQ(loanBalance(loan), 0);

    // A negative principal would raise the loan under the name of a payment.
    const Answer negative = call("POST", txns, token,
                                 QJsonObject {{QStringLiteral("kind"), QStringLiteral("payment")},
                                              {QStringLiteral("principal"), -100},
                                              {QStringLiteral("interest"), 500}});
    EXPECT_EQ(negative.status, 400);
    EXPECT_EQ(negative.errorMessage(), QStringLiteral("Amount cannot be negative."));
    // Still 0, so the refused payment added no debt: storing it would have given 100.
    EXPECT_EQ(loanBalance(loan), 0);
}

// An encoded "/" inside an id is part of that id: it cannot turn a request into one for another endpoint.
TEST_F(CashBankEndToEnd, AnEncodedSlashStaysInsideItsSegment)
{
    // The account is real, so its statement does exist under a path with a plain slash.
    const QString account = newAccount(100);
    // The whole last segment is looked up as an id and not found. If it were decoded before the
    // path is split, this would be the account's statement and answer 200.
    EXPECT_EQ(
        call("GET", QStringLiteral("/bank-accounts/") + account + QStringLiteral("%2Ftransactions"), token)
            .status,
        404);
    // Decoded and resolved too early, this path would become /cheques/bank-accounts/deposit. Kept
    // whole, it is a deposit for a cheque id that does not exist, hence 404 even with a valid
    // account in the body.
    EXPECT_EQ(call("POST", QStringLiteral("/cheques/payment_in/x%2F..%2F..%2Fbank-accounts/deposit"), token,
                   QJsonObject {{QStringLiteral("bankAccountId"), account}})
                  .status,
              404);
}

TEST_F(CashBankEndToEnd, ASalesmanReadsOnlyTheBankAccountList)
{
    // The owner creates the account, so the salesman has a real one to ask for.
    const QString account = newAccount(100);
    const QString salesman = salesmanToken();
    EXPECT_EQ(call("GET", QStringLiteral("/bank-accounts"), salesman).status, 200);
    // Besides the list, a single account can be read by its id.
    EXPECT_EQ(call("GET", QStringLiteral("/bank-accounts/") + account, salesman).status, 200);
    // A braced list in a range-for needs one element type, so the joined path is turned into a
    // QString explicitly. Each path is a plain read and must still be refused, with the path
    // printed on failure.
    for (const QString &path :
         {QStringLiteral("/cash-in-hand"), QStringLiteral("/cheques"),
          QString(QStringLiteral("/bank-accounts/") + account + QStringLiteral("/transactions")),
          QStringLiteral("/loan-accounts")})
        EXPECT_EQ(call("GET", path, salesman).status, 403) << path.toStdString();
    // There is no cheque x, yet the answer is 403 and not 404: the role is checked before the
    // cheque is looked up.
    EXPECT_EQ(call("POST", QStringLiteral("/cheques/payment_in/x/deposit"), salesman,
                   QJsonObject {{QStringLiteral("bankAccountId"), account}})
                  .status,
              403);
    // The kind and amount are valid, so the refusal is for the role and not for the body.
    EXPECT_EQ(call("POST", QStringLiteral("/fund-adjustments"), salesman,
                   QJsonObject {{QStringLiteral("kind"), QStringLiteral("cash_add")},
                                {QStringLiteral("amount"), 5}})
                  .status,
              403);
}

} // namespace
} // namespace orvane::test

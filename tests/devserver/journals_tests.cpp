/*
 * Posts, changes and deletes journal entries through the dev server's routes and checks what each
 * step does to ledger and bank balances. SetUp leaves an owner token, two fresh ledger accounts
 * and the demo bank account in the fixture; small helpers build request bodies from them, and the
 * balance helpers ask the service again for each figure. One test also opens the database directly
 * to read the money rows that journals produce. The others cover entries that must be refused and
 * accounts that cannot go while an entry uses them.
 */
#include "devserver_fixture.h"

#include "books/cash_bank_ledger.h"
#include "routes/journal_routes.h"
#include "store/store.h"

namespace orvane::test {
namespace {

using namespace Qt::StringLiterals;

// The demo firm with two ledger accounts of its own ("Capital", equity; "Furniture", asset) beside its bank
// account.
class JournalsTest : public DevServerTest
{
protected:
    // The order matters: the base fixture is set up before any call, and the token must be stored
    // before ledger(), which reads it from the member. Only the bank's id is used later, because
    // the balance in this copy dates from before the test's entries.
    void SetUp() override
    {
        DevServerTest::SetUp();
        token = ownerToken();
        capital = ledger(u"Capital"_s, u"equity"_s);
        furniture = ledger(u"Furniture"_s, u"asset"_s);
        bank = call("GET", u"/bank-accounts"_s, token).array().first().toObject();
    }

    // The answer to the POST is a list of accounts, not the new one alone, so the id is picked out
    // by name. With no match the id is empty, and the status check does not stop the test.
    QString ledger(const QString &name, const QString &type)
    {
        const Answer saved =
            call("POST", u"/ledger-accounts"_s, token, QJsonObject {{u"name"_s, name}, {u"type"_s, type}});
        EXPECT_EQ(saved.status, 201);
        for (const QJsonValue &account : saved.array()) {
            if (account.toObject().value(u"name"_s) == name)
                return account.toObject().value(u"id"_s).toString();
        }
        return {};
    }

    // The account is taken by value and gains the amount under its side's name: line("debit", 10,
    // onCash()) gives moneyAccount "cash" with debit 10. Amounts are not checked here, which lets
    // a refusal case send -5.
    static QJsonObject line(const char *side, double amount, QJsonObject account)
    {
        account.insert(QLatin1String(side), amount);
        return account;
    }
    QJsonObject onLedger(const QString &id) const { return {{u"ledgerAccountId"_s, id}}; }
    static QJsonObject onCash() { return {{u"moneyAccount"_s, u"cash"_s}}; }
    QJsonObject onBank() const
    {
        return {{u"moneyAccount"_s, u"bank"_s}, {u"bankAccountId"_s, bank.value(u"id"_s)}};
    }

    // No number is set, which leaves the numbering to the service; a test that changes an entry
    // adds the number itself.
    static QJsonObject entry(const QJsonArray &lines, const QString &description = {})
    {
        return {{u"date"_s, u"2026-12-01"_s}, {u"description"_s, description}, {u"lines"_s, lines}};
    }

    // Balances are signed: debits count above 0, credits below. A missing account also returns 0,
    // so the recorded failure is what tells it from an account that really stands at 0.
    double balanceOf(const QString &ledgerId)
    {
        for (const QJsonValue &account : call("GET", u"/ledger-accounts"_s, token).array()) {
            if (account.toObject().value(u"id"_s) == ledgerId)
                return account.toObject().value(u"balance"_s).toDouble();
        }
        ADD_FAILURE() << "no account " << ledgerId.toStdString();
        return 0;
    }

    double bankBalance()
    {
        return call("GET", u"/bank-accounts/"_s + bank.value(u"id"_s).toString(), token)
            .object()
            .value(u"balance"_s)
            .toDouble();
    }

    QString token;
    QString capital;
    QString furniture;
    QJsonObject bank;
};

TEST_F(JournalsTest, EntriesMoveLedgerAndBankBalancesAndTheirUndoingMovesThemBack)
{
    // The bank's opening figure is not assumed, so later bank checks are relative to this one. The
    // ledger accounts are new and are checked against plain amounts.
    const double bankBefore = bankBalance();
    const Answer first =
        call("POST", u"/journals"_s, token,
             entry({line("debit", 50000, onCash()), line("credit", 50000, onLedger(capital))},
                   u"Capital brought in"_s));
    ASSERT_EQ(first.status, 201) << first.errorMessage().toStdString();
    EXPECT_EQ(first.object().value(u"amount"_s).toDouble(), 50000);
    EXPECT_FALSE(first.object().value(u"number"_s).toString().isEmpty());
    EXPECT_EQ(first.object().value(u"lines"_s).toArray().at(1).toObject().value(u"accountName"_s),
              u"Capital"_s);

    const Answer second =
        call("POST", u"/journals"_s, token,
             entry({line("debit", 25000, onLedger(furniture)), line("credit", 25000, onBank())}));
    ASSERT_EQ(second.status, 201) << second.errorMessage().toStdString();
    EXPECT_EQ(second.object().value(u"number"_s), u"2"_s) << "unnumbered entries are numbered on";
    EXPECT_EQ(call("GET", u"/journals/next-number"_s, token).object().value(u"number"_s), u"3"_s);
    EXPECT_EQ(balanceOf(capital), -50000);
    EXPECT_EQ(balanceOf(furniture), 25000);
    EXPECT_EQ(bankBalance(), bankBefore - 25000);

    // Cash and bank lines are the statements' rows: a debit brings money in, a credit takes it out.
    {
        // The block closes this second handle on the database before the next requests change the
        // entry.
        devserver::Store store(databasePath());
        const QString firmId = tokenPayload(token).value(u"firmId"_s).toString();
        const QList<QJsonObject> rows = devserver::journalMoneyRows(store, firmId);
        // The two entries have four lines, but only the cash and the bank line give a row; those
        // on Capital and Furniture give none. With one row for each payment mode, the hash below
        // overwrites nothing.
        ASSERT_EQ(rows.size(), 2);
        QHash<QString, double> moved;
        for (const QJsonObject &row : rows) {
            EXPECT_EQ(row.value(u"source"_s), u"journal"_s);
            moved.insert(row.value(u"paymentMode"_s).toString(), row.value(u"amount"_s).toDouble());
        }
        EXPECT_EQ(moved.value(u"cash"_s), 50000);
        EXPECT_EQ(moved.value(u"bank"_s), -25000);
    }

    // A changed entry moves the bank by the difference; a deleted one gives everything back.
    const QString secondId = second.object().value(u"id"_s).toString();
    QJsonObject changed = entry({line("debit", 20000, onLedger(furniture)), line("credit", 20000, onBank())});
    changed.insert(u"number"_s, second.object().value(u"number"_s));
    const Answer put = call("PUT", u"/journals/"_s + secondId, token, changed);
    ASSERT_EQ(put.status, 200) << put.errorMessage().toStdString();
    // The credit fell from 25000 to 20000, so the bank is 5000 better off than after the first
    // posting. Applying the new lines without undoing the old would leave it 45000 down.
    EXPECT_EQ(bankBalance(), bankBefore - 20000);
    EXPECT_EQ(balanceOf(furniture), 20000);

    ASSERT_EQ(call("DELETE", u"/journals/"_s + secondId, token).status, 200);
    // The first entry still stands, but it touched only cash and Capital, so the bank is back at
    // its starting figure.
    EXPECT_EQ(bankBalance(), bankBefore);
    EXPECT_EQ(balanceOf(furniture), 0);
}

TEST_F(JournalsTest, UnbalancedOrMalformedEntriesAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char *name;
        QJsonArray lines;
        QString message;
    };
    // Messages are compared whole, and lines are counted from 1. Several cases are unbalanced as
    // well, such as debit 5 against credit -5, so they also fix the precedence: the line count and
    // each line's own faults are reported ahead of the totals.
    const QList<Case> cases {
        {"one line", {line("debit", 10, onCash())}, u"A journal entry needs at least two lines."_s},
        {"a paisa out",
         {line("debit", 100, onCash()), line("credit", 99.99, onLedger(capital))},
         u"Debits (100.00) and credits (99.99) must be equal."_s},
        {"both sides",
         {QJsonObject {{u"moneyAccount"_s, u"cash"_s}, {u"debit"_s, 5}, {u"credit"_s, 5}},
          line("credit", 5, onLedger(capital))},
         u"Line 1: enter either a debit or a credit amount."_s},
        {"neither side",
         {onCash(), line("credit", 5, onLedger(capital))},
         u"Line 1: enter either a debit or a credit amount."_s},
        {"a negative amount",
         {line("debit", 5, onCash()), line("credit", -5, onLedger(capital))},
         u"Line 2: enter a valid amount."_s},
        {"an account that is not there",
         {line("debit", 5, onCash()), line("credit", 5, onLedger(u"nope"_s))},
         u"Line 2: that account does not exist."_s},
        {"no account",
         {line("debit", 5, QJsonObject {}), line("credit", 5, onLedger(capital))},
         u"Line 1: select an account."_s},
    };
    for (const Case &c : cases) {
        const Answer refused = call("POST", u"/journals"_s, token, entry(c.lines));
        EXPECT_EQ(refused.status, 422) << c.name;
        EXPECT_EQ(refused.errorMessage(), c.message) << c.name;
    }
    EXPECT_TRUE(call("GET", u"/journals"_s, token).array().isEmpty());
    EXPECT_EQ(balanceOf(capital), 0);

    // This entry is balanced and well formed, so the 403 comes from the salesman's role and not
    // from the body.
    EXPECT_EQ(call("POST", u"/journals"_s, salesmanToken(),
                   entry({line("debit", 5, onCash()), line("credit", 5, onLedger(capital))}))
                  .status,
              403);
    EXPECT_EQ(call("POST", u"/ledger-accounts"_s, token,
                   QJsonObject {{u"name"_s, u"Odd"_s}, {u"type"_s, u"reserve"_s}})
                  .status,
              400);
}

TEST_F(JournalsTest, AnAccountInUseCannotBeDeletedUntilItsEntriesGo)
{
    const Answer posted =
        call("POST", u"/journals"_s, token,
             entry({line("debit", 700, onLedger(furniture)), line("credit", 700, onCash())}));
    ASSERT_EQ(posted.status, 201);
    const Answer refused = call("DELETE", u"/ledger-accounts/"_s + furniture, token);
    EXPECT_EQ(refused.status, 409);
    // Only the start is compared; the rest of the message is left open.
    EXPECT_TRUE(refused.errorMessage().startsWith(u"This account is used in journal "_s))
        << refused.errorMessage().toStdString();

    ASSERT_EQ(call("DELETE", u"/journals/"_s + posted.object().value(u"id"_s).toString(), token).status, 200);
    EXPECT_EQ(call("DELETE", u"/ledger-accounts/"_s + furniture, token).status, 200);
    EXPECT_EQ(call("DELETE", u"/ledger-accounts/"_s + capital, token).status, 200) << "never used";
}

} // namespace
} // namespace orvane::test

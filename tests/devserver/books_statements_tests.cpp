#include "devserver_fixture.h"

#include "books/books_statements.h"
#include "store/store.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// A new business in Karnataka whose May is made here, record by record: the statements it closes the month
// with must come to the figures worked out by hand below.
class BooksStatementsTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        DevServerTest::SetUp();
        token = registerBusiness(u"books@shop.in"_s, u"Malnad Stores"_s);
    }

    QJsonValue created(const QString &path, const QJsonObject &body)
    {
        const Answer saved = call("POST", path, token, body);
        EXPECT_TRUE(saved.status == 200 || saved.status == 201)
            << path.toStdString() << ": " << saved.errorMessage().toStdString();
        return saved.body;
    }
    QString made(const QString &path, const QJsonObject &body)
    {
        return created(path, body).toObject().value(u"id"_s).toString();
    }
    // A ledger account of the firm's own (the answer is the whole list).
    QString ledger(const QString &name, const QString &type)
    {
        for (const QJsonValue &v :
             created(u"/ledger-accounts"_s, QJsonObject {{u"name"_s, name}, {u"type"_s, type}}).toArray()) {
            if (v[u"name"_s].toString() == name)
                return v[u"id"_s].toString();
        }
        ADD_FAILURE() << "no ledger account " << name.toStdString();
        return {};
    }
    void document(const QString &type, const QString &party, double price, double received = 0)
    {
        created(u"/invoices"_s,
                QJsonObject {{u"type"_s, type},
                             {u"partyId"_s, party},
                             {u"invoiceDate"_s, u"2026-05-10"_s},
                             {u"received"_s, received},
                             {u"lines"_s,
                              QJsonArray {QJsonObject {{u"name"_s, u"Areca"_s},
                                                       {u"quantity"_s, 1},
                                                       {u"price"_s, price},
                                                       {u"gstRate"_s, 18}}}}});
    }
    // A document of one line of Areca dated `date`, with the keys of `more` besides; the document as saved.
    QJsonObject saved(const QString &type, const QString &party, const QString &date, double price,
                      double gstRate, const QJsonObject &more = {})
    {
        QJsonObject body {{u"type"_s, type},
                          {u"partyId"_s, party},
                          {u"invoiceDate"_s, date},
                          {u"lines"_s,
                           QJsonArray {QJsonObject {{u"name"_s, u"Areca"_s},
                                                    {u"quantity"_s, 1},
                                                    {u"price"_s, price},
                                                    {u"gstRate"_s, gstRate}}}}};
        for (auto it = more.begin(); it != more.end(); ++it)
            body.insert(it.key(), it.value());
        return created(u"/invoices"_s, body).toObject();
    }
    QString journal(const QString &number, const QJsonObject &debit, const QJsonObject &credit)
    {
        return made(u"/journals"_s,
                    QJsonObject {{u"number"_s, number},
                                 {u"date"_s, u"2026-05-28"_s},
                                 {u"description"_s, u"Month end"_s},
                                 {u"lines"_s, QJsonArray {debit, credit}}});
    }

    QJsonObject report(const QString &id, const QString &from, const QString &to)
    {
        const Answer answer = call("GET", u"/reports/%1?from=%2&to=%3"_s.arg(id, from, to), token);
        EXPECT_EQ(answer.status, 200) << answer.errorMessage().toStdString();
        return answer.object();
    }
    // The statement's amount against `particular` (0 when it has no such line: an empty account is left out).
    static double amount(const QJsonObject &statement, const QString &particular)
    {
        for (const QJsonValue &row : statement[u"rows"_s].toArray()) {
            if (row[u"particular"_s].toString() == particular)
                return row[u"amount"_s].toDouble();
        }
        return 0;
    }
    static QJsonObject trialRow(const QJsonObject &trial, const QString &account)
    {
        for (const QJsonValue &row : trial[u"rows"_s].toArray()) {
            if (row[u"account"_s].toString() == account)
                return row.toObject();
        }
        return {};
    }
    // The books balance: the Trial Balance's debits equal its credits, the Balance Sheet's two sides agree.
    void expectBalanced(const QString &from, const QString &to)
    {
        SCOPED_TRACE(QString(from + u" to "_s + to).toStdString());
        const QJsonObject total = report(u"trial-balance"_s, from, to)[u"rows"_s].toArray().last().toObject();
        EXPECT_EQ(total[u"account"_s].toString(), u"Total"_s);
        EXPECT_GT(total[u"debit"_s].toDouble(), 0);
        EXPECT_DOUBLE_EQ(total[u"debit"_s].toDouble(), total[u"credit"_s].toDouble());
        const QJsonObject sheet = report(u"balance-sheet"_s, from, to);
        EXPECT_DOUBLE_EQ(amount(sheet, u"Total assets"_s), amount(sheet, u"Total liabilities and capital"_s));
    }

    QString token;
};

TEST_F(BooksStatementsTest, TheMonthsStatementsComeFromItsRecordsAndAJournalMovesThem)
{
    const QString bank = made(u"/bank-accounts"_s,
                              QJsonObject {{u"name"_s, u"Canara"_s},
                                           {u"openingBalance"_s, 10000},
                                           {u"openingDate"_s, u"2026-04-01"_s}});
    const QString buyer = made(u"/parties"_s,
                               QJsonObject {{u"name"_s, u"Kaveri Stores"_s},
                                            {u"stateCode"_s, u"29"_s},
                                            {u"openingBalance"_s, 500},
                                            {u"openingBalanceDate"_s, u"2026-04-01"_s}});
    const QString supplier =
        made(u"/parties"_s, QJsonObject {{u"name"_s, u"Tunga Traders"_s}, {u"stateCode"_s, u"29"_s}});
    document(u"sale"_s, buyer, 1000, 180); // 1,180 with 180 GST, 180 paid in cash
    document(u"credit_note"_s, buyer, 100); // 118 back
    document(u"purchase"_s, supplier, 500); // 590 owed, 90 GST
    document(u"debit_note"_s, supplier, 100); // 118 returned
    made(u"/payments"_s,
         QJsonObject {{u"type"_s, u"in"_s},
                      {u"partyId"_s, buyer},
                      {u"paymentDate"_s, u"2026-05-12"_s},
                      {u"amount"_s, 300},
                      {u"paymentMode"_s, u"bank"_s},
                      {u"bankAccountId"_s, bank}});
    const QString cheque = made(u"/payments"_s,
                                QJsonObject {{u"type"_s, u"in"_s},
                                             {u"partyId"_s, buyer},
                                             {u"paymentDate"_s, u"2026-05-20"_s},
                                             {u"amount"_s, 200},
                                             {u"paymentMode"_s, u"cheque"_s}});
    const QString rent = made(u"/expense-categories"_s, QJsonObject {{u"name"_s, u"Rent"_s}});
    made(u"/expenses"_s,
         QJsonObject {{u"categoryId"_s, rent},
                      {u"expenseDate"_s, u"2026-05-05"_s},
                      {u"paymentMode"_s, u"cash"_s},
                      {u"lines"_s,
                       QJsonArray {QJsonObject {
                           {u"name"_s, u"May rent"_s}, {u"quantity"_s, 1}, {u"price"_s, 2000}}}}});
    made(u"/fund-adjustments"_s,
         QJsonObject {{u"kind"_s, u"cash_add"_s}, {u"amount"_s, 3000}, {u"date"_s, u"2026-05-02"_s}});
    const QString loan = made(u"/loan-accounts"_s,
                              QJsonObject {{u"name"_s, u"Shop loan"_s},
                                           {u"openingBalance"_s, 20000},
                                           {u"balanceDate"_s, u"2026-05-03"_s},
                                           {u"bankAccountId"_s, bank}});
    made(u"/loan-accounts/"_s + loan + u"/transactions"_s,
         QJsonObject {{u"kind"_s, u"payment"_s},
                      {u"principal"_s, 1000},
                      {u"interest"_s, 200},
                      {u"date"_s, u"2026-05-25"_s},
                      {u"bankAccountId"_s, bank}});
    const QString furniture = ledger(u"Furniture"_s, u"asset"_s);
    const QString depreciation = ledger(u"Depreciation"_s, u"expense"_s);
    journal(u"1"_s, QJsonObject {{u"ledgerAccountId"_s, furniture}, {u"debit"_s, 5000}},
            QJsonObject {{u"moneyAccount"_s, u"bank"_s}, {u"bankAccountId"_s, bank}, {u"credit"_s, 5000}});
    ASSERT_FALSE(HasFailure());

    const QString may = u"2026-05-01"_s, mayEnd = u"2026-05-31"_s;
    QJsonObject pl = report(u"profit-loss"_s, may, mayEnd);
    struct Line
    {
        const char *particular;
        double amount;
    };
    // Income: sales less returns; expenses: purchases less returns, rent (no GST), the loan's interest.
    for (const Line &l :
         {Line {"Sales", 1000}, Line {"Sales returns", -100}, Line {"Total income", 900},
          Line {"Purchases", 500}, Line {"Purchase returns", -100}, Line {"Rent", 2000},
          Line {"Interest on loans", 200}, Line {"Total expenses", 2600}, Line {"Net loss", 1700}})
        EXPECT_DOUBLE_EQ(amount(pl, QString::fromUtf8(l.particular)), l.amount) << l.particular;
    // The summary names the loss as the table does.
    EXPECT_EQ(pl[u"summary"_s][2][u"label"_s].toString(), u"Net loss"_s);
    EXPECT_DOUBLE_EQ(pl[u"summary"_s][2][u"value"_s].toDouble(), 1700);

    QJsonObject sheet = report(u"balance-sheet"_s, may, mayEnd);
    // Cash: 180 + 3,000 - 2,000. Canara: 10,000 + 300 + 20,000 - 1,200 - 5,000. The buyer: 500 + 1,180 - 180
    // - 118 - 300 - 200 (the cheque, in hand until it is deposited). GST: 90 - 18 paid, 180 - 18 charged.
    for (const Line &l :
         {Line {"Cash in hand", 1180}, Line {"Canara", 24100}, Line {"Cheques in hand", 200},
          Line {"Sundry debtors", 882}, Line {"GST input credit", 72}, Line {"Furniture", 5000},
          Line {"Total assets", 31434}, Line {"Sundry creditors", 472}, Line {"GST payable", 162},
          Line {"Shop loan", 19000}, Line {"Total liabilities", 19634}, Line {"Opening balances", 10500},
          Line {"Owner's capital (cash and bank adjustments)", 3000}, Line {"Loss for the period", -1700},
          Line {"Total capital", 11800}, Line {"Total liabilities and capital", 31434}})
        EXPECT_DOUBLE_EQ(amount(sheet, QString::fromUtf8(l.particular)), l.amount) << l.particular;
    expectBalanced(may, mayEnd);

    // Depreciation written off the furniture by a journal: an expense of the month, less furniture.
    journal(u"2"_s, QJsonObject {{u"ledgerAccountId"_s, depreciation}, {u"debit"_s, 500}},
            QJsonObject {{u"ledgerAccountId"_s, furniture}, {u"credit"_s, 500}});
    pl = report(u"profit-loss"_s, may, mayEnd);
    EXPECT_DOUBLE_EQ(amount(pl, u"Depreciation"_s), 500);
    EXPECT_DOUBLE_EQ(amount(pl, u"Total expenses"_s), 3100);
    EXPECT_DOUBLE_EQ(amount(pl, u"Net loss"_s), 2200);
    sheet = report(u"balance-sheet"_s, may, mayEnd);
    EXPECT_DOUBLE_EQ(amount(sheet, u"Furniture"_s), 4500);
    // A loss is named a loss on its row as on its card; the row takes it off the capital.
    EXPECT_DOUBLE_EQ(amount(sheet, u"Loss for the period"_s), -2200);
    EXPECT_EQ(sheet[u"summary"_s][2][u"label"_s].toString(), u"Loss for the period"_s);
    EXPECT_DOUBLE_EQ(sheet[u"summary"_s][2][u"value"_s].toDouble(), 2200);
    EXPECT_DOUBLE_EQ(amount(sheet, u"Total assets"_s), 30934);
    expectBalanced(may, mayEnd);

    const QJsonObject trial = report(u"trial-balance"_s, may, mayEnd);
    EXPECT_DOUBLE_EQ(trialRow(trial, u"Depreciation"_s)[u"debit"_s].toDouble(), 500);
    EXPECT_EQ(trialRow(trial, u"Depreciation"_s)[u"group"_s].toString(), u"Expenses"_s);
    EXPECT_DOUBLE_EQ(trialRow(trial, u"Sales"_s)[u"credit"_s].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(trialRow(trial, u"Shop loan"_s)[u"credit"_s].toDouble(), 19000);

    // The day book holds the journal, line by line, with the rest of May's vouchers.
    const QJsonObject dayBook = report(u"day-book"_s, may, mayEnd);
    QList<std::tuple<QString, double, double>> journalLines;
    for (const QJsonValue &row : dayBook[u"rows"_s].toArray()) {
        if (row[u"type"_s].toString() == u"Journal"_s && row[u"number"_s].toString() == u"2"_s)
            journalLines.append(
                {row[u"account"_s].toString(), row[u"debit"_s].toDouble(), row[u"credit"_s].toDouble()});
    }
    EXPECT_EQ(
        journalLines,
        (QList<std::tuple<QString, double, double>> {{u"Depreciation"_s, 500, 0}, {u"Furniture"_s, 0, 500}}));
    const QJsonObject dayTotal = dayBook[u"rows"_s].toArray().last().toObject();
    EXPECT_DOUBLE_EQ(dayTotal[u"debit"_s].toDouble(), dayTotal[u"credit"_s].toDouble());
    // Vouchers: four documents, two payments, the expense, the adjustment, the loan and its payment, two
    // journals. The openings of April are not May's.
    EXPECT_EQ(dayBook[u"summary"_s][0][u"value"_s].toInt(), 12);

    // June: nothing happens; May's loss is brought forward and the cheque, deposited today, stays in hand
    // until then.
    ASSERT_EQ(call("POST", u"/cheques/payment_in/"_s + cheque + u"/deposit"_s, token,
                   QJsonObject {{u"bankAccountId"_s, bank}})
                  .status,
              200);
    const QJsonObject june = report(u"balance-sheet"_s, u"2026-06-01"_s, u"2026-06-30"_s);
    EXPECT_DOUBLE_EQ(amount(june, u"Profit brought forward"_s), -2200);
    EXPECT_DOUBLE_EQ(amount(june, u"Profit for the period"_s), 0);
    EXPECT_DOUBLE_EQ(amount(june, u"Cheques in hand"_s), 200);
    expectBalanced(u"2026-06-01"_s, u"2026-06-30"_s);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QJsonObject now = report(u"balance-sheet"_s, u"2026-06-01"_s, today);
    EXPECT_DOUBLE_EQ(amount(now, u"Cheques in hand"_s), 0);
    EXPECT_DOUBLE_EQ(amount(now, u"Canara"_s), 24300);
    EXPECT_DOUBLE_EQ(amount(now, u"Canara"_s),
                     call("GET", u"/bank-accounts/"_s + bank, token).object()[u"balance"_s].toDouble());
    expectBalanced(u"2026-06-01"_s, today);
}

// A document rounded to a whole rupee: the round-off stands on a line of its own, so that Sales and Purchases
// are the documents' taxable values as the GST returns read them. One sale is paid by cheque, whose money the
// books read apart from the others'.
TEST_F(BooksStatementsTest, RoundOffStandsApartFromSalesAndPurchases)
{
    const QString buyer =
        made(u"/parties"_s, QJsonObject {{u"name"_s, u"Kaveri Stores"_s}, {u"stateCode"_s, u"29"_s}});
    const QString supplier =
        made(u"/parties"_s, QJsonObject {{u"name"_s, u"Tunga Traders"_s}, {u"stateCode"_s, u"29"_s}});
    const QJsonObject rounding {{u"roundOff"_s, true}};
    const QJsonObject sale = saved(u"sale"_s, buyer, u"2026-05-10"_s, 100.45, 18, rounding);
    const QJsonObject byCheque =
        saved(u"sale"_s, buyer, u"2026-05-10"_s, 210.10, 18,
              {{u"roundOff"_s, true}, {u"received"_s, 248}, {u"paymentMode"_s, u"cheque"_s}});
    const QJsonObject purchase = saved(u"purchase"_s, supplier, u"2026-05-10"_s, 50.30, 18, rounding);
    ASSERT_FALSE(HasFailure());
    const double roundOff = sale[u"roundOff"_s].toDouble() + byCheque[u"roundOff"_s].toDouble()
        - purchase[u"roundOff"_s].toDouble();
    ASSERT_NE(sale[u"roundOff"_s].toDouble(), 0);
    ASSERT_NE(purchase[u"roundOff"_s].toDouble(), 0);

    const QString may = u"2026-05-01"_s, mayEnd = u"2026-05-31"_s;
    const QJsonObject pl = report(u"profit-loss"_s, may, mayEnd);
    const QJsonObject gstr1 = report(u"gstr1-summary"_s, may, mayEnd);
    EXPECT_EQ(gstr1[u"summary"_s][1][u"label"_s].toString(), u"Taxable value"_s);
    EXPECT_NEAR(amount(pl, u"Sales"_s), gstr1[u"summary"_s][1][u"value"_s].toDouble(), 0.001);
    EXPECT_NEAR(amount(pl, u"Sales"_s), 310.55, 0.001);
    double purchasesTaxable = -1;
    for (const QJsonValue &row : report(u"gstr3b-summary"_s, may, mayEnd)[u"rows"_s].toArray()) {
        if (row[u"particulars"_s].toString() == u"4(A)(5) Input tax credit: purchases"_s)
            purchasesTaxable = row[u"taxable"_s].toDouble();
    }
    EXPECT_NEAR(amount(pl, u"Purchases"_s), purchasesTaxable, 0.001);
    EXPECT_NEAR(amount(pl, u"Purchases"_s), 50.30, 0.001);
    EXPECT_NEAR(amount(pl, u"Round off"_s), roundOff, 0.001);
    EXPECT_NEAR(amount(pl, u"Total income"_s), 310.55 + roundOff, 0.001);

    // The Day Book posts each document's round-off to the same account.
    double dayBookRoundOff = 0;
    for (const QJsonValue &row : report(u"day-book"_s, may, mayEnd)[u"rows"_s].toArray()) {
        if (row[u"account"_s].toString() == u"Round off"_s)
            dayBookRoundOff += row[u"credit"_s].toDouble() - row[u"debit"_s].toDouble();
    }
    EXPECT_NEAR(dayBookRoundOff, roundOff, 0.001);
    expectBalanced(may, mayEnd);
}

// What a document posts follows it when it is changed or deleted: moved to another month, paid another way
// or gone, the statements read as if it had been written so.
TEST_F(BooksStatementsTest, AChangedOrDeletedDocumentMovesTheStatementsWithIt)
{
    const QString bank = made(u"/bank-accounts"_s, QJsonObject {{u"name"_s, u"Canara"_s}});
    const QString buyer =
        made(u"/parties"_s, QJsonObject {{u"name"_s, u"Kaveri Stores"_s}, {u"stateCode"_s, u"29"_s}});
    const QJsonObject moved = saved(u"sale"_s, buyer, u"2026-05-10"_s, 1000, 0,
                                    {{u"received"_s, 400}, {u"paymentMode"_s, u"cash"_s}});
    const QJsonObject gone = saved(u"sale"_s, buyer, u"2026-05-12"_s, 300, 0);
    saved(u"sale"_s, buyer, u"2026-06-02"_s, 50, 0);
    ASSERT_FALSE(HasFailure());
    EXPECT_DOUBLE_EQ(amount(report(u"profit-loss"_s, u"2026-05-01"_s, u"2026-05-31"_s), u"Sales"_s), 1300);

    QJsonObject changed = moved;
    changed.insert(u"invoiceDate"_s, u"2026-06-05"_s);
    changed.insert(u"paymentMode"_s, u"bank"_s);
    changed.insert(u"bankAccountId"_s, bank);
    changed.insert(u"received"_s, 1000);
    ASSERT_EQ(call("PUT", u"/invoices/"_s + moved[u"id"_s].toString(), token, changed).status, 200);
    ASSERT_EQ(call("DELETE", u"/invoices/"_s + gone[u"id"_s].toString(), token).status, 200);

    EXPECT_DOUBLE_EQ(amount(report(u"profit-loss"_s, u"2026-05-01"_s, u"2026-05-31"_s), u"Sales"_s), 0);
    const QJsonObject june = report(u"balance-sheet"_s, u"2026-06-01"_s, u"2026-06-30"_s);
    EXPECT_DOUBLE_EQ(amount(june, u"Cash in hand"_s), 0);
    EXPECT_DOUBLE_EQ(amount(june, u"Canara"_s), 1000);
    EXPECT_DOUBLE_EQ(amount(june, u"Sundry debtors"_s), 50);
    EXPECT_DOUBLE_EQ(amount(june, u"Profit for the period"_s), 1050);
    expectBalanced(u"2026-06-01"_s, u"2026-06-30"_s);
}

TEST_F(BooksStatementsTest, StockInHandIsCountedAtEachEndOfThePeriod)
{
    // Ten in stock from April at 50 each; in May four sold at 80 and six bought at 50, all for cash.
    const QString item = made(u"/items"_s,
                              QJsonObject {{u"name"_s, u"Coir mat"_s},
                                           {u"type"_s, u"product"_s},
                                           {u"salePrice"_s, 80},
                                           {u"purchasePrice"_s, 50},
                                           {u"openingQty"_s, 10},
                                           {u"openingPrice"_s, 50},
                                           {u"openingDate"_s, u"2026-04-01"_s}});
    for (const auto &[type, quantity, price] : {std::tuple {"sale", 4, 80}, std::tuple {"purchase", 6, 50}})
        created(u"/invoices"_s,
                QJsonObject {{u"type"_s, QString::fromLatin1(type)},
                             {u"invoiceDate"_s, u"2026-05-15"_s},
                             {u"received"_s, quantity * price},
                             {u"lines"_s,
                              QJsonArray {QJsonObject {{u"itemId"_s, item},
                                                       {u"name"_s, u"Coir mat"_s},
                                                       {u"quantity"_s, quantity},
                                                       {u"price"_s, price}}}}});
    ASSERT_FALSE(HasFailure());

    // May: 320 of sales on goods that cost 200: the stock goes from 500 to 600 while 300 was bought.
    const QJsonObject pl = report(u"profit-loss"_s, u"2026-05-01"_s, u"2026-05-31"_s);
    EXPECT_DOUBLE_EQ(amount(pl, u"Opening stock"_s), 500);
    EXPECT_DOUBLE_EQ(amount(pl, u"Closing stock"_s), 600);
    EXPECT_DOUBLE_EQ(amount(pl, u"Net profit"_s), 120);
    const QJsonObject sheet = report(u"balance-sheet"_s, u"2026-05-01"_s, u"2026-05-31"_s);
    EXPECT_DOUBLE_EQ(amount(sheet, u"Closing stock"_s), 600);
    EXPECT_DOUBLE_EQ(amount(sheet, u"Opening balances"_s), 500);
    expectBalanced(u"2026-05-01"_s, u"2026-05-31"_s);
    // April only starts the stock: no profit in it. June brings May's profit forward.
    EXPECT_DOUBLE_EQ(amount(report(u"profit-loss"_s, u"2026-04-01"_s, u"2026-04-30"_s), u"Net profit"_s), 0);
    const QJsonObject june = report(u"balance-sheet"_s, u"2026-06-01"_s, u"2026-06-30"_s);
    EXPECT_DOUBLE_EQ(amount(june, u"Profit brought forward"_s), 120);
    EXPECT_DOUBLE_EQ(amount(june, u"Closing stock"_s), 600);
    expectBalanced(u"2026-04-01"_s, u"2026-04-30"_s);
    expectBalanced(u"2026-06-01"_s, u"2026-06-30"_s);
}

// A statement reads the running totals and then the records: a write between the two is not in it. A sale
// paid in one sum is in the totals; paid in parts it is read with the records, so an edit between the reads
// would count it twice.
TEST_F(BooksStatementsTest, AStatementIsOfOneMomentWhateverIsWrittenWhileItReads)
{
    const QString buyer = made(u"/parties"_s, QJsonObject {{u"name"_s, u"Hegde Traders"_s}});
    const QJsonObject sale =
        created(u"/invoices"_s,
                QJsonObject {{u"type"_s, u"sale"_s},
                             {u"partyId"_s, buyer},
                             {u"invoiceDate"_s, u"2026-05-10"_s},
                             {u"received"_s, 1000},
                             {u"paymentMode"_s, u"cash"_s},
                             {u"lines"_s,
                              QJsonArray {QJsonObject {
                                  {u"name"_s, u"Areca"_s}, {u"quantity"_s, 1}, {u"price"_s, 1000}}}}})
            .toObject();
    ASSERT_FALSE(HasFailure());
    const QString firmId = tokenPayload(token).value(u"firmId"_s).toString();

    devserver::Store reader(databasePath());
    devserver::Store writer(databasePath());
    const auto inParts = [&] {
        // The same sale, its 1,000 now received in two parts.
        QJsonObject edited = *writer.record(firmId, u"invoices"_s, sale[u"id"_s].toString());
        edited.insert(u"payments"_s,
                      QJsonArray {QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, 600}},
                                  QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, 400}}});
        writer.updateRecord(firmId, u"invoices"_s, edited);
    };
    const auto salesIn = [](const QJsonArray &rows) {
        for (const QJsonValue &row : rows) {
            if (row[u"particular"_s].toString() == u"Sales"_s)
                return row[u"amount"_s].toDouble();
        }
        return -1.0;
    };
    devserver::BooksStatements statements(reader, firmId);
    statements.setAfterTotalsRead(inParts);
    QJsonArray rows, summary;
    statements.profitAndLoss(u"2026-05-01"_s, u"2026-05-31"_s, rows, summary);
    EXPECT_DOUBLE_EQ(salesIn(rows), 1000) << "the sale is counted once, as it stood when the statement began";

    // Read again, the edit is in: the sale paid in parts, still once.
    devserver::BooksStatements after(reader, firmId);
    QJsonArray again;
    after.profitAndLoss(u"2026-05-01"_s, u"2026-05-31"_s, again, summary);
    EXPECT_DOUBLE_EQ(salesIn(again), 1000);
    expectBalanced(u"2026-05-01"_s, u"2026-05-31"_s);
}

TEST_F(BooksStatementsTest, TheStatementsAreInTheCatalogueForAPeriodAndKeptFromASalesman)
{
    QStringList accounting;
    for (const QJsonValue &def : call("GET", u"/reports"_s, token).array()) {
        if (def[u"group"_s].toString() == u"Accounting"_s) {
            accounting << def[u"title"_s].toString();
            EXPECT_EQ(def[u"params"_s].toArray(), QJsonArray {u"period"_s});
        }
    }
    EXPECT_EQ(accounting,
              (QStringList {u"Profit & Loss"_s, u"Balance Sheet"_s, u"Trial Balance"_s, u"Day Book"_s}));
    // Empty books still answer, and balance at nothing.
    const QJsonObject trial = report(u"trial-balance"_s, u"2026-05-01"_s, u"2026-05-31"_s);
    EXPECT_EQ(trial[u"rows"_s].toArray().size(), 1);
    EXPECT_EQ(call("GET", u"/reports/balance-sheet"_s, token).status, 400); // no period
    EXPECT_EQ(call("GET", u"/reports/profit-loss?from=2026-05-01&to=2026-05-31"_s, salesmanToken()).status,
              403);
}

} // namespace
} // namespace orvane::test

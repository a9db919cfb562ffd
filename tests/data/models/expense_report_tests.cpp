/*
 * Checks how expenses, accounting records, report definitions and results, and the dashboard
 * summary are read from JSON. Tests parse a full sample or a short inline object, change single
 * keys in it, and then compare field values, whole records or the path of the key that failed. The
 * path "(read)" is the expected result when reading succeeds. The rules differ between records:
 * some missing figures become zero, some become nullopt and others are refused, so each record has
 * its own checks.
 */
#include "data/models/accounting.h"
#include "data/models/dashboard.h"
#include "data/models/expense.h"
#include "data/models/report.h"
#include "record_check.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <concepts>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::expectRequired;
using test::expectWrongTypeFails;
using test::failurePath;
using test::jsonObject;
using test::with;
using test::without;

// The subtotal is 11800.4 and the round-off of -0.4 brings it to the total of 11800. Because
// subtotal, total and taxable amount are three different figures, a test can tell which one was
// used as a fallback.
const char *const kExpense = R"({
  "id": "ex-4", "categoryId": "cat-2", "categoryName": "Rent", "number": "EXP-4", "expenseDate": "2026-06-01",
  "total": 11800, "taxAmount": 1800, "paymentMode": "bank", "bankAccountId": "ba-1",
  "subtotal": 11800.4, "taxableAmount": 10000, "pricesIncludeTax": false, "roundOff": -0.4,
  "description": "June shop rent", "supplierState": "07", "supplierGstin": "07AAAPL1234C1Z5",
  "payments": [{"mode": "bank", "bankAccountId": "ba-1", "amount": 11800}],
  "lines": [{"name": "Shop rent", "quantity": 1, "price": 10000, "gstRate": 18, "tax": 1800, "amount": 11800}]
})";

// The rows are uneven: the first has a "ref" key that no column describes, the second has no date
// but carries "_bold". The second summary entry has no value.
const char *const kReport = R"({
  "id": "party-statement", "title": "Party Statement", "subtitle": "01/04/2026 to 30/06/2026",
  "columns": [{"key": "date", "label": "Date", "type": "date"}, {"key": "amount", "label": "Amount", "type": "money"}],
  "rows": [{"date": "2026-04-02", "amount": 1180, "ref": "S-101"}, {"amount": 1180, "_bold": true}],
  "summary": [{"label": "Closing balance", "value": 1180, "type": "money"}, {"label": "Party", "type": "text"}]
})";

// The first of June appears twice, with 12000 and then 12500, and not next to each other.
const char *const kDashboard = R"({
  "cashInHand": 15230.5, "bankBalance": 240000, "receivable": 86500, "receivableParties": 12,
  "payable": 43000, "payableParties": 5, "lowStockItems": 3,
  "sales": {"total": 412000, "from": "2026-06-01", "to": "2026-06-30",
            "daily": [{"date": "2026-06-01", "amount": 12000}, {"date": "2026-06-02", "amount": 9000},
                      {"date": "2026-06-01", "amount": 12500}]}
})";

// --- Expenses ---

TEST(ExpenseRecords, WholeExpenseReadsItsFieldsAndTheSummary)
{
    const QJsonObject full = jsonObject(kExpense);
    const Expense expense = Expense::fromJson(full);
    EXPECT_EQ(expense.categoryName, u"Rent"_s);
    EXPECT_DOUBLE_EQ(expense.roundOff, -0.4);
    EXPECT_DOUBLE_EQ(expense.taxableAmount, 10000);
    // The size checks come first and stop the test, because lines[0] on an empty list would be out
    // of range.
    ASSERT_EQ(expense.payments.size(), 1);
    ASSERT_EQ(expense.lines.size(), 1);
    EXPECT_DOUBLE_EQ(expense.lines[0].gstRate, 18);

    const Expense bare = Expense::fromJson(
        without(without(without(full, u"taxableAmount"_s), u"pricesIncludeTax"_s), u"payments"_s));
    EXPECT_DOUBLE_EQ(bare.taxableAmount, 11800.4); // the subtotal stands in
    EXPECT_FALSE(bare.pricesIncludeTax);
    EXPECT_TRUE(bare.payments.isEmpty());

    expectRequired<Expense>(full,
                            {u"id"_s, u"categoryId"_s, u"categoryName"_s, u"expenseDate"_s, u"total"_s,
                             u"paymentMode"_s, u"subtotal"_s, u"roundOff"_s, u"lines"_s});
    // Optional keys such as taxableAmount and payments have fallbacks for a missing value, not for
    // one of the wrong type.
    expectWrongTypeFails<Expense>(full,
                                  {u"taxableAmount"_s, u"pricesIncludeTax"_s, u"payments"_s, u"lines"_s,
                                   u"supplierGstin"_s, u"taxAmount"_s});
    // An element that is not an object fails as a whole, so the path ends at the index; an object
    // that lacks a key, as in the next check, has that key added to its path.
    EXPECT_EQ(failurePath<Expense>(with(full, u"lines"_s, QJsonArray {u"rent"_s})), u"lines[0]"_s);
    EXPECT_EQ(failurePath<Expense>(with(full, u"payments"_s, QJsonArray {jsonObject(R"({"mode": "cash"})")})),
              u"payments[0].amount"_s);
    // This line has no gstRate and no tax, which become the two zeros between price and amount in
    // the expected value.
    const QJsonObject line = jsonObject(R"({"name": "Water", "quantity": 2, "price": 20, "amount": 40})");
    EXPECT_EQ(Expense::fromJson(with(full, u"lines"_s, QJsonArray {line})).lines[0],
              (ExpenseLine {u"Water"_s, 2, 20, 0, 0, 40}));
}

TEST(ExpenseRecords, EqualityLeavesOutPaymentsAndSupplier)
{
    const QJsonObject full = jsonObject(kExpense);
    const Expense expense = Expense::fromJson(full);
    // The expense without payments still equals the full one, though the sample has a payment.
    // Code that uses == to detect an edit will therefore not notice a change to payments or to the
    // supplier's state or GSTIN.
    EXPECT_EQ(Expense::fromJson(without(full, u"payments"_s)), expense);
    EXPECT_EQ(Expense::fromJson(with(full, u"supplierState"_s, u"27"_s)), expense);
    EXPECT_EQ(Expense::fromJson(without(full, u"supplierGstin"_s)), expense);
    EXPECT_NE(Expense::fromJson(with(full, u"description"_s, u"July rent"_s)), expense);
    EXPECT_NE(Expense::fromJson(with(full, u"number"_s, u"EXP-5"_s)), expense);
    // A difference in round-off alone, -0.4 against 0, makes two expenses unequal.
    EXPECT_NE(Expense::fromJson(with(full, u"roundOff"_s, 0)), expense);
    // A whole expense and a list row are different kinds of record and cannot even be compared.
    static_assert(!std::equality_comparable_with<Expense, ExpenseSummary>);
}

TEST(ExpenseRecords, SummaryItemsAndCategories)
{
    const QJsonObject full = jsonObject(kExpense);
    // The two missing keys behave differently: the tax amount becomes 0, while the number stays
    // without a value.
    const ExpenseSummary row = ExpenseSummary::fromJson(without(without(full, u"taxAmount"_s), u"number"_s));
    EXPECT_DOUBLE_EQ(row.taxAmount, 0);
    EXPECT_EQ(row.number, std::nullopt);
    // Null is treated like a missing tax amount.
    EXPECT_DOUBLE_EQ(ExpenseSummary::fromJson(with(full, u"taxAmount"_s, QJsonValue::Null)).taxAmount, 0);
    expectRequired<ExpenseSummary>(
        full, {u"id"_s, u"categoryId"_s, u"categoryName"_s, u"expenseDate"_s, u"total"_s, u"paymentMode"_s});

    // With just an id and a name, the two figures read as 0 and the two optional fields as
    // nullopt, in the struct's field order.
    const ExpenseItemDef item = ExpenseItemDef::fromJson(jsonObject(R"({"id": "ei-1", "name": "Courier"})"));
    EXPECT_EQ(item, (ExpenseItemDef {u"ei-1"_s, u"Courier"_s, 0, std::nullopt, std::nullopt, 0}));
    EXPECT_EQ(ExpenseCategory::fromJson(jsonObject(R"({"id": "c", "name": "Rent"})")).total, 0);
    // total is left out of the required list because a category without it reads as 0, as the
    // check above shows.
    expectRequired<ExpenseCategory>(jsonObject(R"({"id": "c", "name": "Rent", "total": 5})"),
                                    {u"id"_s, u"name"_s});
}

// --- Accounting ---

TEST(AccountingRecords, JournalsLedgersAndCurrencies)
{
    // The two lines give one side each, a debit and a credit of 5000, so each lacks the opposite
    // figure. The second also has no account name.
    const QJsonObject journal = jsonObject(R"({"id": "j-1", "number": "JV-1", "date": "2026-06-30",
        "description": "Depreciation", "amount": 5000, "lines": [
          {"ledgerAccountId": "la-3", "moneyAccount": "cash", "accountName": "Depreciation", "debit": 5000},
          {"moneyAccount": "bank", "bankAccountId": "ba-1", "credit": 5000}]})");
    const JournalEntry entry = JournalEntry::fromJson(journal);
    ASSERT_EQ(entry.lines.size(), 2);
    EXPECT_EQ(entry.lines[0].ledgerAccountId, u"la-3"_s);
    EXPECT_EQ(entry.lines[1].accountName, QString());
    // The side that was not sent reads as 0, so debits and credits can be summed without checking
    // for absence.
    EXPECT_DOUBLE_EQ(entry.lines[1].debit, 0);
    EXPECT_DOUBLE_EQ(entry.lines[1].credit, 5000);

    const JournalEntry bare = JournalEntry::fromJson(without(without(journal, u"lines"_s), u"amount"_s));
    EXPECT_TRUE(bare.lines.isEmpty());
    EXPECT_DOUBLE_EQ(bare.amount, 0);
    expectRequired<JournalEntry>(journal, {u"id"_s, u"number"_s, u"date"_s});
    // Missing lines give an empty list, but an object in place of the list is an error on the
    // "lines" key.
    EXPECT_EQ(failurePath<JournalEntry>(with(journal, u"lines"_s, jsonObject("{}"))), u"lines"_s);
    EXPECT_NE(JournalEntry::fromJson(with(journal, u"description"_s, QJsonValue::Null)), entry);

    const QJsonObject ledger = jsonObject(R"({"id": "la-3", "name": "Depreciation", "type": "expense"})");
    // The ledger JSON has no balance, which reads as 0.
    EXPECT_DOUBLE_EQ(LedgerAccount::fromJson(ledger).balance, 0);
    expectRequired<LedgerAccount>(ledger, {u"id"_s, u"name"_s, u"type"_s});

    const QJsonObject currency =
        jsonObject(R"({"id": "cur-1", "code": "USD", "symbol": "$", "rate": 83.25})");
    EXPECT_EQ(Currency::fromJson(currency), (Currency {u"cur-1"_s, u"USD"_s, u"$"_s, 83.25}));
    expectRequired<Currency>(currency, {u"id"_s, u"code"_s, u"symbol"_s, u"rate"_s});
}

// --- Reports ---

TEST(ReportRecords, DefinitionFlagsFollowTheParameterWords)
{
    struct Case
    {
        // The parameter words given to the definition; the remaining members are the answers
        // expected from its methods.
        QStringList params;
        bool period, party, optionalParty, bank, item, required, selector;
        QString label;
    };
    // "party?" offers a party without requiring one, so there is a selector but no required
    // selection, while "party", "bank" or "item" makes the selection required. With party, bank
    // and item together the label is "Bank Account", so bank takes precedence; with no selector at
    // all it is still "Party". "Period" with a capital is not recognised, so words are matched
    // with their case.
    const QList<Case> cases = {
        {{u"party?"_s}, false, false, true, false, false, false, true, u"Party"_s},
        {{u"period"_s, u"bank"_s}, true, false, false, true, false, true, true, u"Bank Account"_s},
        {{}, false, false, false, false, false, false, false, u"Party"_s},
        {{u"item"_s, u"period"_s}, true, false, false, false, true, true, true, u"Item"_s},
        {{u"party"_s, u"bank"_s, u"item"_s}, false, true, false, true, true, true, true, u"Bank Account"_s},
        {{u"party"_s, u"Period"_s}, false, true, false, false, false, true, true, u"Party"_s},
    };
    for (const Case &c : cases) {
        QJsonObject json = jsonObject(R"({"id": "r", "title": "R", "group": "Sale"})");
        // An empty list is inserted as an empty array, so the required params key is present in
        // the case without words too.
        json.insert(u"params"_s, QJsonArray::fromStringList(c.params));
        const ReportDef def = ReportDef::fromJson(json);
        // Adds the words to any failure message from this pass of the loop, since the assertions
        // below are the same for every case.
        SCOPED_TRACE(c.params.join(u',').toStdString());
        EXPECT_EQ(def.needsPeriod(), c.period);
        EXPECT_EQ(def.needsParty(), c.party);
        EXPECT_EQ(def.optionalParty(), c.optionalParty);
        EXPECT_EQ(def.needsBank(), c.bank);
        EXPECT_EQ(def.needsItem(), c.item);
        EXPECT_EQ(def.selectionRequired(), c.required);
        EXPECT_EQ(def.hasSelector(), c.selector);
        EXPECT_EQ(def.selectorLabel(), c.label);
    }
    const QJsonObject def = jsonObject(R"({"id": "r", "title": "R", "group": "Sale", "params": ["period"]})");
    expectRequired<ReportDef>(def, {u"id"_s, u"title"_s, u"group"_s, u"params"_s});
    // The first entry is valid text and the second a number, so the path must carry index 1.
    EXPECT_EQ(failurePath<ReportDef>(with(def, u"params"_s, QJsonArray {u"period"_s, 1})), u"params[1]"_s);
}

TEST(ReportRecords, DataKeepsRowsAndFiguresAsSent)
{
    const QJsonObject full = jsonObject(kReport);
    const ReportData report = ReportData::fromJson(full);
    ASSERT_EQ(report.rows.size(), 2);
    EXPECT_EQ(report.rows[0].value(u"ref"_s).toString(), u"S-101"_s); // a key no column names is kept
    EXPECT_TRUE(report.rows[1].value(u"_bold"_s).toBool());
    ASSERT_EQ(report.summary.size(), 2);
    // A summary figure is compared as a QJsonValue, so its JSON type is kept along with the
    // number.
    EXPECT_EQ(report.summary[0].value, QJsonValue(1180));
    EXPECT_EQ(report.summary[1].value, std::nullopt);
    EXPECT_EQ(report.columns[1], (ReportColumn {u"amount"_s, u"Amount"_s, u"money"_s}));

    for (const QString &key : {u"columns"_s, u"rows"_s, u"summary"_s}) // an empty list is fine
        EXPECT_EQ(failurePath<ReportData>(with(full, key, QJsonArray())), u"(read)"_s);
    // The three lists may be empty, as the loop above shows, but their keys must be present.
    expectRequired<ReportData>(full,
                               {u"id"_s, u"title"_s, u"subtitle"_s, u"columns"_s, u"rows"_s, u"summary"_s});
    EXPECT_EQ(failurePath<ReportData>(with(full, u"rows"_s, QJsonArray {1})), u"rows[0]"_s);
    EXPECT_EQ(failurePath<ReportData>(
                  with(full, u"columns"_s, QJsonArray {jsonObject(R"({"key": "a", "label": "A"})")})),
              u"columns[0].type"_s);
    EXPECT_EQ(
        failurePath<ReportData>(with(full, u"summary"_s, QJsonArray {jsonObject(R"({"type": "money"})")})),
        u"summary[0].label"_s);

    QJsonArray rows = full.value(u"rows"_s).toArray();
    // Flips a flag that no column describes. The reports must then differ, so equality covers the
    // raw row contents and not just the columns shown.
    rows[1] = with(rows[1].toObject(), u"_bold"_s, false);
    EXPECT_NE(ReportData::fromJson(with(full, u"rows"_s, rows)), report);
}

// --- Dashboard ---

TEST(DashboardRecord, ReadsSalesAndMergesRepeatedDays)
{
    const QJsonObject full = jsonObject(kDashboard);
    const DashboardSummary summary = DashboardSummary::fromJson(full);
    // The total is taken as sent and not added up from the days, which come to far less.
    EXPECT_DOUBLE_EQ(summary.total, 412000);
    EXPECT_EQ(summary.from, u"2026-06-01"_s);
    // The later figure for a repeated day replaces the earlier one: 12500 is kept, not 24500. The
    // merged list has one entry per date, with the first of June still ahead of the second.
    const QList<DailySales> daily = {{u"2026-06-01"_s, 12500}, {u"2026-06-02"_s, 9000}};
    EXPECT_EQ(summary.daily, daily);

    const DashboardSummary bare =
        DashboardSummary::fromJson(without(without(full, u"cashInHand"_s), u"bankBalance"_s));
    EXPECT_DOUBLE_EQ(bare.cashInHand, 0);
    EXPECT_DOUBLE_EQ(bare.bankBalance, 0);

    expectRequired<DashboardSummary>(full,
                                     {u"receivable"_s, u"receivableParties"_s, u"payable"_s,
                                      u"payableParties"_s, u"lowStockItems"_s, u"sales"_s});
    // A copy of the nested object, so a key can be removed from it and the result put back under
    // "sales". The failure path must then start with "sales.".
    const QJsonObject sales = full.value(u"sales"_s).toObject();
    for (const QString &key : {u"total"_s, u"from"_s, u"to"_s, u"daily"_s})
        EXPECT_EQ(failurePath<DashboardSummary>(with(full, u"sales"_s, without(sales, key))),
                  u"sales."_s + key);
    // The amount is text that looks like a number; it must be refused, not converted.
    const QJsonArray badDay {jsonObject(R"({"date": "2026-06-03", "amount": "9000"})")};
    EXPECT_EQ(failurePath<DashboardSummary>(with(full, u"sales"_s, with(sales, u"daily"_s, badDay))),
              u"sales.daily[0].amount"_s);
    // Party counts are kept as sent, fraction included, whereas a loan's term refuses a fraction
    // and an invoice's earned points drop it.
    EXPECT_DOUBLE_EQ(DashboardSummary::fromJson(with(full, u"receivableParties"_s, 12.5)).receivableParties,
                     12.5);
}

} // namespace
} // namespace orvane

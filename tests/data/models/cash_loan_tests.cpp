/*
 * Checks how a statement row, a loan account and a loan transaction are read from JSON, and which
 * key is reported when reading fails. A test parses one complete sample, asserts on the resulting
 * record, then derives variants with with() and without(), so a variant differs from the good
 * sample just in the keys named. The samples are constants, and the assertions quote their values,
 * so the two must change together.
 */
#include "data/models/loan.h"
#include "data/models/money_txn.h"
#include "record_check.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::expectRequired;
using test::expectWrongTypeFails;
using test::failurePath;
using test::jsonObject;
using test::with;
using test::without;

// Payment mode "cheque" with status "open" is the combination expected to count as an open cheque;
// the second test starts from it and varies the status alone.
const char *const kChequeRow = R"({
  "source": "payment_in", "id": "pay-17", "type": "Cheque received", "name": "Sharma Traders",
  "number": "PI-17", "date": "2026-05-04", "amount": 12500.5, "paymentMode": "cheque",
  "bankAccountId": "ba-1", "status": "open"
})";

const char *const kLoan = R"({
  "id": "loan-1", "name": "Machinery loan", "lender": "State Bank", "accountNumber": "LN-0042",
  "openingBalance": 500000, "balanceDate": "2026-04-01", "bankAccountId": "ba-1", "interestRate": 9.25,
  "termMonths": 12, "description": "CNC lathe", "balance": 412345.67
})";

const char *const kLoanRow = R"({
  "id": "lt-3", "kind": "payment", "type": "EMI paid", "date": "2026-06-05", "principal": 40000,
  "interest": 3854.17, "total": 43854.17, "balance": 460000, "bankAccountId": "ba-1", "description": "June EMI"
})";

// --- Money statement rows ---

TEST(MoneyTxnRecord, ReadsAndRequires)
{
    const QJsonObject full = jsonObject(kChequeRow);
    const MoneyTxn row = MoneyTxn::fromJson(full);
    EXPECT_EQ(row.source, u"payment_in"_s);
    EXPECT_EQ(row.number, u"PI-17"_s);
    EXPECT_DOUBLE_EQ(row.amount, 12500.5);
    EXPECT_EQ(row.bankAccountId, u"ba-1"_s);
    EXPECT_TRUE(row.isOpenCheque());

    expectRequired<MoneyTxn>(
        full, {u"source"_s, u"id"_s, u"type"_s, u"name"_s, u"date"_s, u"amount"_s, u"paymentMode"_s});
    // number, status and bankAccountId may be left out, but when present they must still have the
    // right type.
    expectWrongTypeFails<MoneyTxn>(full, {u"amount"_s, u"number"_s, u"status"_s, u"bankAccountId"_s});

    // Absent optional keys must read as nullopt, not as empty text, and that difference alone
    // makes the rows unequal.
    const MoneyTxn bare =
        MoneyTxn::fromJson(without(without(without(full, u"number"_s), u"bankAccountId"_s), u"status"_s));
    EXPECT_EQ(bare.number, std::nullopt);
    EXPECT_EQ(bare.bankAccountId, std::nullopt);
    EXPECT_NE(bare, row);
}

TEST(MoneyTxnRecord, OnlyExactlyOpenIsAnOpenCheque)
{
    const QJsonObject full = jsonObject(kChequeRow);
    // The status is matched with its case, so "OPEN" does not count.
    EXPECT_FALSE(MoneyTxn::fromJson(with(full, u"status"_s, u"OPEN"_s)).isOpenCheque());
    EXPECT_FALSE(MoneyTxn::fromJson(with(full, u"status"_s, u"closed"_s)).isOpenCheque());
    EXPECT_FALSE(MoneyTxn::fromJson(without(full, u"status"_s)).isOpenCheque());
}

// --- Loans ---

TEST(LoanAccountRecord, ReadsRequiresAndTerm)
{
    const QJsonObject full = jsonObject(kLoan);
    const LoanAccount loan = LoanAccount::fromJson(full);
    EXPECT_EQ(loan.lender, u"State Bank"_s);
    EXPECT_DOUBLE_EQ(loan.interestRate.value(), 9.25);
    EXPECT_EQ(loan.termMonths, 12);
    EXPECT_DOUBLE_EQ(loan.balance, 412345.67);

    expectRequired<LoanAccount>(full,
                                {u"id"_s, u"name"_s, u"openingBalance"_s, u"balanceDate"_s, u"balance"_s});
    expectWrongTypeFails<LoanAccount>(full, {u"termMonths"_s, u"interestRate"_s, u"lender"_s});

    EXPECT_EQ(LoanAccount::fromJson(without(full, u"termMonths"_s)).termMonths, std::nullopt);
    // A term must arrive whole: a fraction is refused rather than cut.
    EXPECT_EQ(failurePath<LoanAccount>(with(full, u"termMonths"_s, 12.5)), u"termMonths"_s);
    // The balance takes part in equality: the two accounts differ in that figure alone.
    EXPECT_NE(LoanAccount::fromJson(with(full, u"balance"_s, 1)), loan);
}

TEST(LoanTxnRecord, ReadsRequiresAndCompares)
{
    const QJsonObject full = jsonObject(kLoanRow);
    const LoanTxn row = LoanTxn::fromJson(full);
    EXPECT_EQ(row.id, u"lt-3"_s);
    EXPECT_DOUBLE_EQ(row.interest, 3854.17);

    EXPECT_EQ(LoanTxn::fromJson(without(full, u"id"_s)).id, std::nullopt); // the opening row has none
    expectRequired<LoanTxn>(
        full, {u"kind"_s, u"type"_s, u"date"_s, u"principal"_s, u"interest"_s, u"total"_s, u"balance"_s});
    // An absent id is accepted, but an id of the wrong type is not.
    expectWrongTypeFails<LoanTxn>(full, {u"id"_s, u"principal"_s, u"description"_s});

    // Two separate reads of the same JSON must be equal; the next check changes one optional text
    // to show that equality looks at it too.
    EXPECT_EQ(LoanTxn::fromJson(full), row);
    EXPECT_NE(LoanTxn::fromJson(with(full, u"description"_s, u"July EMI"_s)), row);
}

} // namespace
} // namespace orvane

/*
 * Works out expense lines with the same arithmetic as bills and adds them up. expenseLineFigures
 * passes one line through computeDoc, expenseTotals sums such results, and expenseTaxSplit divides
 * a line's finished tax by kind, so all three should be given figures made under the same
 * GstSplit.
 */
#include "data/doc_math/expense_math.h"

#include "data/models/money.h"

namespace orvane {

ExpenseLineFigures expenseLineFigures(double quantity, double price, double rate, bool pricesIncludeTax,
                                      GstSplit split)
{
    ExpenseLineFigures f;
    // Rounded first, because DocLineInput expects a gross already in paise.
    f.gross = roundMoney(quantity * price);
    // A document of this one line, without discounts, charges or cess.
    const DocLine line = computeDoc({DocLineInput {f.gross, 0, rate, 0}}, std::nullopt, std::nullopt,
                                    pricesIncludeTax, false, 0, 0, 0, split)
                             .lines.first();
    // One input line yields exactly one output line, so first() has an element. With tax included
    // the amount equals the gross; otherwise it is the gross plus tax.
    f.taxable = line.taxable;
    f.tax = line.tax;
    f.amount = line.amount();
    return f;
}

ExpenseTotals expenseTotals(const QList<ExpenseLineFigures> &lines, bool roundOff)
{
    double amounts = 0;
    double taxable = 0;
    double tax = 0;
    for (const ExpenseLineFigures &line : lines) {
        amounts += line.amount;
        taxable += line.taxable;
        tax += line.tax;
    }
    ExpenseTotals t;
    t.subtotal = roundMoney(amounts);
    t.total = roundOff ? roundWhole(t.subtotal) : t.subtotal;
    // A subtotal of 99.60 rounds to 100 and gives 0.40 here. The taxable and tax totals are not
    // touched by the round-off.
    t.roundOffValue = roundMoney(t.total - t.subtotal);
    t.taxableTotal = roundMoney(taxable);
    t.taxTotal = roundMoney(tax);
    return t;
}

ExpenseTaxSplit expenseTaxSplit(double tax, GstSplit split)
{
    if (split == GstSplit::igst)
        return {0, 0, tax};
    // A tax of 15.26 gives 7.63 twice.
    const double half = roundMoney(tax / 2);
    return {half, half, 0};
}

} // namespace orvane

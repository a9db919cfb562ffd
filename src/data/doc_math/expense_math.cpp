#include "data/doc_math/expense_math.h"

#include "data/models/money.h"

namespace orvane {

ExpenseLineFigures expenseLineFigures(double quantity, double price, double rate, bool pricesIncludeTax)
{
    ExpenseLineFigures f;
    f.gross = roundMoney(quantity * price);
    if (pricesIncludeTax) {
        f.taxable = roundMoney(f.gross / (rate / 100.0 + 1.0));
        f.tax = roundMoney(f.gross - f.taxable);
    } else {
        f.taxable = f.gross;
        // The product first, then the division, so 199.98 at 5 gives 9.999 before rounding.
        f.tax = roundMoney(f.gross * rate / 100.0);
    }
    f.amount = roundMoney(f.taxable + f.tax);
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
    t.roundOffValue = roundMoney(t.total - t.subtotal);
    t.taxableTotal = roundMoney(taxable);
    t.taxTotal = roundMoney(tax);
    return t;
}

bool expenseInterState(const QString &supplierState, const QString &firmState)
{
    return !supplierState.isEmpty() && !firmState.isEmpty() && supplierState != firmState;
}

ExpenseTaxSplit expenseTaxSplit(double tax, bool interState)
{
    if (interState)
        return {0, 0, tax};
    const double cgst = roundMoney(tax / 2);
    return {cgst, roundMoney(tax - cgst), 0};
}

} // namespace orvane

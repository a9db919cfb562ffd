#pragma once

#include <QList>
#include <QString>

namespace orvane {

// The figures of one expense line: quantity × price, split into taxable value and GST. Shared by the expense
// form and the local service, so that the total a user sees is the total stored.
struct ExpenseLineFigures
{
    double gross = 0; // quantity × price
    double taxable = 0;
    double tax = 0;
    double amount = 0; // taxable + tax

    bool operator==(const ExpenseLineFigures &) const = default;
};

// The figures of a whole expense over its lines.
struct ExpenseTotals
{
    double subtotal = 0; // the lines' amounts before round-off
    double total = 0;
    double roundOffValue = 0; // total − subtotal
    double taxableTotal = 0;
    double taxTotal = 0;

    bool operator==(const ExpenseTotals &) const = default;
};

// One line: `rate` is the GST rate in per cent (0 for none); with `pricesIncludeTax` the price carries the
// GST, otherwise it is added on top.
ExpenseLineFigures expenseLineFigures(double quantity, double price, double rate, bool pricesIncludeTax);

// The expense's totals; with `roundOff` the subtotal is rounded to a whole rupee, halves away from zero.
ExpenseTotals expenseTotals(const QList<ExpenseLineFigures> &lines, bool roundOff);

// An expense's GST by kind: bought within the firm's state it is half CGST and half SGST, from another
// state all IGST.
struct ExpenseTaxSplit
{
    double cgst = 0;
    double sgst = 0;
    double igst = 0;

    bool operator==(const ExpenseTaxSplit &) const = default;
};

// The supplier is in another state only when both states are known and differ.
bool expenseInterState(const QString &supplierState, const QString &firmState);

// One line's GST split: CGST is half the tax rounded to the paisa, SGST the rest.
ExpenseTaxSplit expenseTaxSplit(double tax, bool interState);

} // namespace orvane

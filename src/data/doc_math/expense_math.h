#pragma once

#include "data/doc_math/compute_doc.h"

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
// GST, otherwise it is added on top. Worked out as a document's line is, so that within the state the GST
// is two equal halves rounded to the paisa, as on a sale.
ExpenseLineFigures expenseLineFigures(double quantity, double price, double rate, bool pricesIncludeTax,
                                      GstSplit split);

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

// One line's GST split: under GstSplit::halves CGST and SGST are each half of the line's tax, which
// expenseLineFigures made an even number of paise.
ExpenseTaxSplit expenseTaxSplit(double tax, GstSplit split);

} // namespace orvane

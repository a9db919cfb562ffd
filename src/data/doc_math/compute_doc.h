#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// One line as the arithmetic sees it.
struct DocLineInput
{
    double gross = 0; // quantity × price, already rounded to paise
    double discount = 0; // the line discount as an amount
    double gstRate = 0; // per cent; 0 without GST
    double cessRate = 0; // per cent; 0 without cess

    bool operator==(const DocLineInput &) const = default;
};

// One computed line, in the order of the input lines.
struct DocLine
{
    double taxable = 0;
    double tax = 0; // GST
    double cess = 0;

    // The line's value including tax.
    double amount() const;

    bool operator==(const DocLine &) const = default;
};

// A document's figures.
struct DocTotals
{
    QList<DocLine> lines;
    double billDiscount = 0; // the bill discount actually applied, as an amount
    double tcs = 0;
    double tds = 0;
    double total = 0; // a whole number when rounding to a whole unit was asked for
    double roundOff = 0; // total minus the unrounded total

    double subtotal() const; // Σ line amount
    double taxable() const; // Σ line taxable value
    double tax() const; // Σ (GST + cess)

    bool operator==(const DocTotals &) const = default;
};

// How a document's GST is levied: as IGST (the place of supply lies in another state than the firm), or as
// CGST and SGST, two equal halves.
enum class GstSplit { igst, halves };

// The split of a document: IGST only when both states are known and differ.
GstSplit gstSplitOf(const QString &stateOfSupply, const QString &firmState);

// Works out a document's figures. Exactly one bill-discount form is given (the other is none); a rate that
// does not apply is 0; `charges` is the total of the additional charges, already rounded. Never fails: a
// negative gross or subtotal (typed before the form's checks run) gives figures, not an error.
// Under GstSplit::halves a line's GST is twice a half rounded to the paisa, so that CGST and SGST, each
// half of it, are equal on every line and in total; a tax that would end in an odd paisa thus gains one
// (prices without tax) or takes it from the taxable value (prices with tax, whose amount stays the price).
DocTotals computeDoc(const QList<DocLineInput> &lines, std::optional<double> billDiscountAmount,
                     std::optional<double> billDiscountPct, bool pricesIncludeTax, bool roundToWhole,
                     double tcsRate, double charges, double tdsRate, GstSplit split);

// `value` kept within low … high; a bound below `low` counts as `low`, so the result is defined (and is
// `low`) when `high` < `low`. NaN gives `low`.
double clampTo(double value, double low, double high);

} // namespace orvane

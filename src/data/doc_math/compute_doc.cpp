/*
 * Computes a bill's figures from its lines. computeDoc runs in fixed stages: line discounts give
 * net amounts, the bill discount is spread over those nets, each line is split into taxable value,
 * GST and cess, and the totals are then taken from the finished lines through DocTotals. Amounts
 * pass through roundMoney at each stage, so later stages work on the figures that are shown and
 * the parts add up to the whole.
 */
#include "data/doc_math/compute_doc.h"

#include "data/models/money.h"

#include <cmath>

namespace orvane {

double clampTo(double value, double low, double high)
{
    // The test is negated because a comparison with NaN is false; written as value <= low it would
    // let NaN through.
    if (!(value > low)) // also NaN
        return low;
    if (high < low)
        return low;
    return value > high ? high : value;
}

double DocLine::amount() const
{
    return roundMoney(taxable + tax + cess);
}

double DocTotals::subtotal() const
{
    // Sums the line amounts after each was rounded, so the subtotal matches the printed lines; an
    // empty document gives 0.
    double sum = 0;
    for (const DocLine &line : lines)
        sum += line.amount();
    return roundMoney(sum);
}

double DocTotals::taxable() const
{
    double sum = 0;
    for (const DocLine &line : lines)
        sum += line.taxable;
    return roundMoney(sum);
}

double DocTotals::tax() const
{
    double sum = 0;
    for (const DocLine &line : lines)
        sum += line.tax + line.cess;
    return roundMoney(sum);
}

GstSplit gstSplitOf(const QString &stateOfSupply, const QString &firmState)
{
    // The codes are compared exactly, so both sides must use the same spelling of a state. With
    // either one empty the document falls back to halves.
    return !stateOfSupply.isEmpty() && !firmState.isEmpty() && stateOfSupply != firmState ? GstSplit::igst
                                                                                          : GstSplit::halves;
}

DocTotals computeDoc(const QList<DocLineInput> &lines, std::optional<double> billDiscountAmount,
                     std::optional<double> billDiscountPct, bool pricesIncludeTax, bool roundToWhole,
                     double tcsRate, double charges, double tdsRate, GstSplit split)
{
    const bool halves = split == GstSplit::halves;
    // GST on `value` at `rate` per cent: whole, or as two halves each rounded to the paisa.
    const auto gstOn = [halves](double value, double rate) {
        // For example, 100.65 at 5 per cent is 5.03 as a whole, but each half is 2.51625, rounded
        // to 2.52, which gives 5.04.
        return halves ? roundMoney(2 * roundMoney(value * rate / 200)) : roundMoney(value * rate / 100);
    };
    const qsizetype count = lines.size();
    QList<double> nets;
    nets.reserve(count);
    double netSum = 0;
    for (const DocLineInput &line : lines) {
        // A discount larger than the line stops at the gross, leaving a net of 0. With a negative
        // gross clampTo returns 0, so the discount is ignored and the net stays negative.
        const double net = roundMoney(line.gross - clampTo(line.discount, 0, line.gross));
        nets.append(net);
        netSum += net;
    }
    const double s = roundMoney(netSum);

    double d = 0;
    // A percentage above 0 wins; otherwise the amount is used, held between 0 and the net sum, and
    // a missing amount counts as 0.
    if (billDiscountPct && *billDiscountPct > 0)
        d = roundMoney(s * *billDiscountPct / 100);
    else
        d = clampTo(billDiscountAmount.value_or(0), 0, s);

    QList<double> shares(count, 0.0);
    // Without a positive sum there is nothing to divide by, and the shares stay 0.
    if (s > 0) {
        double shareSum = 0;
        for (qsizetype i = 0; i < count; ++i) {
            shares[i] = roundMoney(nets[i] / s * d);
            shareSum += shares[i];
        }
        // Rounded shares can miss the discount by some paise, and the last line with a positive
        // net takes the difference. Three nets of 100 with a discount of 100 get 33.33 each, 99.99
        // in all, so the last becomes 33.34. Lines with a net of 0 are passed over, as a
        // correction there would give them a taxable value out of nothing.
        for (qsizetype i = count - 1; i >= 0; --i) {
            if (nets[i] > 0) {
                shares[i] = roundMoney(shares[i] + d - shareSum);
                break;
            }
        }
    }

    DocTotals out;
    out.lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const DocLineInput &in = lines[i];
        const double base = roundMoney(nets[i] - shares[i]);
        DocLine line;
        if (pricesIncludeTax) {
            // GST and cess are both levied on the taxable value, so their rates are added before
            // dividing: 140 at 28 and 12 per cent gives 100, then 28 GST and 12 cess.
            line.taxable = roundMoney(base / (1 + (in.gstRate + in.cessRate) / 100));
            if (in.cessRate > 0) {
                line.tax = gstOn(line.taxable, in.gstRate);
                // Cess takes what remains, so the three parts add up to the price again.
                line.cess = roundMoney(base - line.taxable - line.tax);
            } else {
                line.tax = roundMoney(base - line.taxable);
                if (halves) {
                    // The tax is made an even number of paise and the taxable value is worked back
                    // from it. A price of 100 at 18 per cent first gives 84.75 and 15.25, then
                    // 15.26 and 84.74.
                    line.tax = roundMoney(2 * roundMoney(line.tax / 2));
                    line.taxable = roundMoney(base - line.tax);
                }
            }
        } else {
            line.taxable = base;
            line.tax = gstOn(base, in.gstRate);
            line.cess = roundMoney(base * in.cessRate / 100);
        }
        out.lines.append(line);
    }

    const double t = out.subtotal();
    out.billDiscount = d;
    // TCS is charged on the lines with tax plus the charges and is part of the total. TDS below is
    // taken on the taxable value alone and is only reported, not subtracted from the total.
    out.tcs = roundMoney((t + charges) * tcsRate / 100);
    const double unrounded = roundMoney(t + charges + out.tcs);
    out.total = roundToWhole ? roundWhole(unrounded) : unrounded;
    out.tds = roundMoney(out.taxable() * tdsRate / 100);
    // Negative when rounding went down: 100.40 rounded to 100 gives -0.40.
    out.roundOff = roundMoney(out.total - unrounded);
    return out;
}

} // namespace orvane

/*
 * Pins the arithmetic of computeDoc: line and bill discounts, tax and cess with prices that
 * include or exclude them, TCS, TDS and rounding. A table of documents with hand-worked results is
 * run through it using the undivided GST, and further tests cover the summing getters, the
 * spreading of a bill discount and GST made of two equal halves. The two small helpers gstSplitOf
 * and clampTo are checked on their own at the end. Money is held in doubles, so the expected
 * figures depend on when each value is rounded as well as on the formula.
 */
#include "data/doc_math/compute_doc.h"
#include "data/models/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace orvane {
namespace {

// Filled by position in the table, so the order of the fields is part of every row: the lines as
// {taxable, tax, cess}, then the five document figures.
struct Expected
{
    QList<DocLine> lines;
    double billDiscount;
    double tcs;
    double tds;
    double total;
    double roundOff;
};

// Also filled by position. Several neighbouring fields are plain doubles or bools, so swapping two
// of them would still compile and silently change the meaning of every row.
struct Case
{
    std::string name;
    QList<DocLineInput> lines;
    // The bill discount is given either as an amount or as a percentage; no row sets both, and
    // with neither there is no bill discount.
    std::optional<double> amount;
    std::optional<double> pct;
    bool incl = false;
    bool round = false;
    double tcsRate = 0;
    double charges = 0;
    double tdsRate = 0;
    Expected want;
};

// Expected figures are worked by hand from the rule: each rounding is to the paisa, halves away from zero,
// after scaling by 100 in doubles.
const std::optional<double> none;

// Each input line reads {gross, line discount, tax rate, cess rate}, with the rates in percent.
// After the lines come amount, pct, incl, round, tcsRate, charges and tdsRate, then the expected
// figures.
QList<Case> cases()
{
    // An amount of 10 over three nets of 100 gives shares of 3.33, 3.33 and the remainder 3.34,
    // which goes to the last line with a non-zero net, hence 96.66. Ten percent off 100 and 200
    // leaves 90 and 180, with tax 4.5 and 21.6; 296.1 rounds to 296 and the round-off is -0.1.
    // With tax in the price, 100 / 1.18 gives 84.75 and the other 15.25 is tax. TCS of 1 % applies
    // to 1000 + 50, giving 10.5, and 1060.5 rounds to 1061. On a negative gross, line discounts
    // and bill shares come to 0.
    return {
        {"NoLinesNoCharges", {}, none, none, false, true, 0, 0, 0, {{}, 0, 0, 0, 0, 0}},
        {"AmountDiscountRemainderSkipsNetZeroLastLine",
         {{100, 0, 0, 0}, {100, 0, 0, 0}, {100, 0, 0, 0}, {0, 0, 0, 0}},
         10.0,
         none,
         false,
         false,
         0,
         0,
         0,
         {{{96.67, 0, 0}, {96.67, 0, 0}, {96.66, 0, 0}, {0, 0, 0}}, 10, 0, 0, 290, 0}},
        {"PercentDiscountTwoRatesRoundedDown",
         {{100, 0, 5, 0}, {200, 0, 12, 0}},
         none,
         10.0,
         false,
         true,
         0,
         0,
         0,
         {{{90, 4.5, 0}, {180, 21.6, 0}}, 30, 0, 0, 296, -0.1}},
        {"AmountDiscountAboveSubtotalIsTheSubtotal",
         {{100, 0, 18, 0}, {50, 0, 5, 0}},
         1000.0,
         none,
         false,
         false,
         0,
         0,
         0,
         {{{0, 0, 0}, {0, 0, 0}}, 150, 0, 0, 0, 0}},
        {"PercentDiscountAbove100IsNotLimitedHere",
         {{100, 0, 0, 0}},
         none,
         120.0,
         false,
         false,
         0,
         0,
         0,
         {{{-20, 0, 0}}, 120, 0, 0, -20, 0}},
        {"PriceWithTaxNoCess",
         {{100, 0, 18, 0}},
         none,
         none,
         true,
         false,
         0,
         0,
         0,
         {{{84.75, 15.25, 0}}, 0, 0, 0, 100, 0}},
        {"PriceWithTaxAndCess",
         {{140, 0, 28, 12}},
         none,
         none,
         true,
         false,
         0,
         0,
         0,
         {{{100, 28, 12}}, 0, 0, 0, 140, 0}},
        {"PriceWithoutTax",
         {{100, 0, 18, 0}},
         none,
         none,
         false,
         false,
         0,
         0,
         0,
         {{{100, 18, 0}}, 0, 0, 0, 118, 0}},
        {"TcsOnSubtotalAndChargesHalfRoundsUp",
         {{1000, 0, 0, 0}},
         none,
         none,
         false,
         true,
         1,
         50,
         0,
         {{{1000, 0, 0}}, 0, 10.5, 0, 1061, 0.5}},
        {"RoundDown049",
         {{1234.49, 0, 0, 0}},
         none,
         none,
         false,
         true,
         0,
         0,
         0,
         {{{1234.49, 0, 0}}, 0, 0, 0, 1234, -0.49}},
        {"TdsOnTaxableOnlyNotTakenOffTotal",
         {{1000, 0, 0, 0}},
         none,
         none,
         false,
         false,
         0,
         0,
         2,
         {{{1000, 0, 0}}, 0, 0, 20, 1000, 0}},
        // Half-paisa ties: 1.005 scales to 100.49999999999999 and rounds down, 2.675 scales to 267.5 and
        // rounds up.
        {"HalfPaisaTie1005",
         {{1.005, 0, 0, 0}},
         none,
         none,
         false,
         false,
         0,
         0,
         0,
         {{{1.0, 0, 0}}, 0, 0, 0, 1.0, 0}},
        {"HalfPaisaTie2675",
         {{2.675, 0, 0, 0}},
         none,
         none,
         false,
         false,
         0,
         0,
         0,
         {{{2.68, 0, 0}}, 0, 0, 0, 2.68, 0}},
        {"LineDiscountAboveGrossIsTheGross",
         {{100, 150, 18, 0}, {50, 0, 0, 0}},
         none,
         none,
         false,
         false,
         0,
         0,
         0,
         {{{0, 0, 0}, {50, 0, 0}}, 0, 0, 0, 50, 0}},
        {"NegativeGrossGivesFiguresNotFailure",
         {{-100, 10, 18, 0}},
         5.0,
         none,
         false,
         true,
         0,
         0,
         0,
         {{{-100, -18, 0}}, 0, 0, 0, -118, 0}},
        {"NegativeSubtotalWithPercentShareIsZero",
         {{-100, 0, 0, 0}},
         none,
         10.0,
         false,
         false,
         0,
         0,
         0,
         {{{-100, 0, 0}}, -10, 0, 0, -100, 0}},
        {"CessWithoutTaxInPrice",
         {{1000, 0, 28, 15}},
         none,
         none,
         false,
         false,
         0,
         0,
         0,
         {{{1000, 280, 150}}, 0, 0, 0, 1430, 0}},
    };
}

TEST(ComputeDoc, TableOfDocuments)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const DocTotals got = computeDoc(c.lines, c.amount, c.pct, c.incl, c.round, c.tcsRate, c.charges,
                                         c.tdsRate, GstSplit::igst);
        // Stops this test on a mismatch, since the loop below indexes both lists with the same i.
        ASSERT_EQ(got.lines.size(), c.want.lines.size());
        for (qsizetype i = 0; i < got.lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(got.lines[i].taxable, c.want.lines[i].taxable);
            EXPECT_DOUBLE_EQ(got.lines[i].tax, c.want.lines[i].tax);
            EXPECT_DOUBLE_EQ(got.lines[i].cess, c.want.lines[i].cess);
        }
        EXPECT_DOUBLE_EQ(got.billDiscount, c.want.billDiscount);
        EXPECT_DOUBLE_EQ(got.tcs, c.want.tcs);
        EXPECT_DOUBLE_EQ(got.tds, c.want.tds);
        EXPECT_DOUBLE_EQ(got.total, c.want.total);
        // EXPECT_DOUBLE_EQ allows only 4 units in the last place. In doubles 296 - 296.1 is about
        // -0.10000000000002, too far from -0.1, so the round-off must itself be rounded to the
        // paisa.
        EXPECT_DOUBLE_EQ(got.roundOff, c.want.roundOff);
        // A rounded total is a whole number; the unrounded one never carries more than paise.
        if (c.round) {
            EXPECT_EQ(got.total, std::trunc(got.total));
        }
        EXPECT_DOUBLE_EQ(got.total, std::round(got.total * 100) / 100);
    }
}

TEST(ComputeDoc, GettersSumTheLinesWithCessInTax)
{
    const DocTotals got =
        computeDoc({{140, 0, 28, 12}, {100, 0, 18, 0}}, none, none, true, false, 0, 0, 0, GstSplit::igst);
    // The subtotal is the sum of the prices as entered, 140 + 100, with their tax still inside;
    // taxable is 100 + 84.75.
    EXPECT_DOUBLE_EQ(got.subtotal(), 240);
    EXPECT_DOUBLE_EQ(got.taxable(), 184.75);
    EXPECT_DOUBLE_EQ(got.tax(), 55.25); // 28 + 12 + 15.25
    EXPECT_DOUBLE_EQ(got.lines[1].amount(), 100);
}

TEST(ComputeDoc, SharesAddUpToTheBillDiscount)
{
    // Three lines of 1/3 each: the shares 3.33, 3.33 and the remainder 3.34 on the last line.
    const DocTotals got = computeDoc({{100, 0, 0, 0}, {100, 0, 0, 0}, {100, 0, 0, 0}}, 10.0, none, false,
                                     false, 0, 0, 0, GstSplit::igst);
    EXPECT_DOUBLE_EQ(got.lines[0].taxable + got.lines[1].taxable + got.lines[2].taxable, 290);
    // The sum alone would hold wherever the odd paisa went; this fixes it on the last line, 100 -
    // 3.34.
    EXPECT_DOUBLE_EQ(got.lines[2].taxable, 96.66);
}

// Within one state the GST is CGST and SGST, two equal halves: every line's GST is a whole number of paise
// that halves into whole paise, and a price with tax still comes to the price.
TEST(ComputeDoc, WithinTheStateEveryLinesGstIsTwoEqualHalvesOfWholePaise)
{
    // Odd paise the whole-rate working gives: 14.83 at 18 % is 2.67 (1.34 + 1.33 split), 100 with 18 % in
    // it is 15.25 of GST.
    const DocTotals excl =
        computeDoc({{14.83, 0, 18, 0}}, none, none, false, false, 0, 0, 0, GstSplit::halves);
    EXPECT_DOUBLE_EQ(excl.lines[0].tax, 2.66); // 2 × 1.33
    EXPECT_DOUBLE_EQ(excl.lines[0].amount(), 17.49);
    const DocTotals incl =
        computeDoc({{100, 0, 18, 0}, {140, 0, 28, 12}}, none, none, true, false, 0, 0, 0, GstSplit::halves);
    // Each half is 9 % of 84.7457..., or 7.63 after rounding. The taxable value is then the price
    // less both halves, 100 - 15.26 = 84.74, one paisa below the undivided result, so that the
    // line still amounts to 100.
    EXPECT_DOUBLE_EQ(incl.lines[0].tax, 15.26); // 2 × 7.63
    EXPECT_DOUBLE_EQ(incl.lines[0].taxable, 84.74);
    EXPECT_DOUBLE_EQ(incl.lines[0].amount(), 100);
    EXPECT_DOUBLE_EQ(incl.lines[1].tax, 28);
    EXPECT_DOUBLE_EQ(incl.lines[1].cess, 12);

    // A sweep of prices, rates, discounts and both price forms.
    for (const bool pricesIncludeTax : {false, true}) {
        for (const double rate : {0.1, 0.25, 1.5, 3.0, 5.0, 12.0, 18.0, 28.0}) {
            QList<DocLineInput> lines;
            // Grosses run from 7.37 to 294.80 with discounts from 0.13 to 5.20, and every fifth
            // line carries 12 % cess. Together with the 3.33 bill discount this gives many uneven
            // taxable values, 40 for each rate and price form.
            for (int i = 1; i <= 40; ++i)
                lines.append({roundMoney(i * 7.37), roundMoney(i * 0.13), rate, i % 5 == 0 ? 12.0 : 0.0});
            const DocTotals got =
                computeDoc(lines, 3.33, none, pricesIncludeTax, false, 0, 0, 0, GstSplit::halves);
            for (qsizetype i = 0; i < got.lines.size(); ++i) {
                SCOPED_TRACE(testing::Message() << pricesIncludeTax << " " << rate << " " << i);
                // Tax times 100 can miss the whole number by a tiny binary error, so nearness is
                // tested first and the parity is taken from the rounded integer. An even count of
                // paise is what lets the two halves be equal.
                const double paise = got.lines[i].tax * 100;
                EXPECT_NEAR(paise, std::round(paise), 1e-6);
                EXPECT_EQ(std::llround(paise) % 2, 0);
            }
        }
    }
}

// Only two given and different states lead to igst; if either one is absent the result falls back
// to halves.
TEST(GstSplitOf, IgstOnlyWhenBothStatesAreKnownAndDiffer)
{
    EXPECT_EQ(gstSplitOf(QStringLiteral("27"), QStringLiteral("29")), GstSplit::igst);
    EXPECT_EQ(gstSplitOf(QStringLiteral("27"), QStringLiteral("27")), GstSplit::halves);
    EXPECT_EQ(gstSplitOf(QString(), QStringLiteral("27")), GstSplit::halves);
    EXPECT_EQ(gstSplitOf(QStringLiteral("27"), QString()), GstSplit::halves);
}

// std::clamp is undefined when the upper bound is below the lower, and it passes NaN through
// because comparisons with NaN are false. clampTo must return the lower bound in both cases, as
// with a discount limited to a negative gross.
TEST(ClampTo, DefinedWhenTheUpperBoundIsBelowTheLowerOrTheValueIsNaN)
{
    EXPECT_EQ(clampTo(5, 0, 10), 5);
    EXPECT_EQ(clampTo(-5, 0, 10), 0);
    EXPECT_EQ(clampTo(15, 0, 10), 10);
    EXPECT_EQ(clampTo(5, 0, -10), 0);
    EXPECT_EQ(clampTo(std::numeric_limits<double>::quiet_NaN(), 0, 10), 0);
}

} // namespace
} // namespace orvane

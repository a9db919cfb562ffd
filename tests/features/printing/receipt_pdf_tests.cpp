/*
 * Builds receipt roll and payment PDFs from the shared fixtures and reads them back through
 * PdfProbe to check their page size, title and text. The layout tests are driven by tables: a case
 * changes a fresh fixture, the PDF is built, and its text must hold one list of strings in order
 * and none of a second list. Two plain tests cover what the tables do not, the roll's page shape
 * and a table that runs over a page break.
 */
#include "data/models/document.h"
#include "data/models/firm.h"
#include "data/models/payment.h"
#include "features/printing/pdf/payment_pdf.h"
#include "features/printing/pdf/print_options.h"
#include "features/printing/pdf/thermal_receipt_pdf.h"
#include "pdf_probe.h"
#include "printing_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::missingInOrder;
using test::PdfProbe;

// --- receipt roll

TEST(ThermalReceipt, RollWidthMarginsAndOneTallPage)
{
    Invoice invoice = test::printSale();
    // Together with the line from printSale() this makes 40 lines.
    for (int i = 0; i < 39; ++i)
        invoice.lines.append(test::printLine(u"Line %1"_s.arg(i + 2), 1, 10));
    Firm firm = test::printFirm();
    // Widths are in points, mm x 72 / 25.4, so 80 mm gives 226.77 and 58 mm gives 164.41.
    const struct
    {
        qint64 mm;
        double width;
    } rolls[] = {{80, 226.77}, {58, 164.41}, {72, 204.09}};
    for (const auto &roll : rolls) {
        firm.settings.thermalWidth = roll.mm;
        const PdfProbe pdf(buildThermalReceiptPdf(invoice, firm, std::nullopt));
        EXPECT_EQ(pdf.pageCount(), 1) << roll.mm;
        EXPECT_NEAR(pdf.pageSize(0).width(), roll.width, 0.01) << roll.mm;
        EXPECT_GT(pdf.pageSize(0).height(), 600) << roll.mm; // 40 lines make one tall page
        EXPECT_EQ(pdf.title(), u"Sale INV-7"_s);
    }
}

// One row of the table: `given` changes the fixtures before the PDF is built, `inOrder` must
// appear in that sequence, and `absent` must not appear anywhere in the text.
struct ThermalCase
{
    const char *name;
    std::function<void(Invoice &, Firm &)> given;
    QStringList inOrder;
    QStringList absent;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the bytes of the struct. It must stay in the namespace of ThermalCase.
void PrintTo(const ThermalCase &c, std::ostream *os)
{
    *os << c.name;
}

class ThermalLayoutTest : public ::testing::TestWithParam<ThermalCase>
{ };

TEST_P(ThermalLayoutTest, PrintsTheExpectedTextsInOrder)
{
    Invoice invoice = test::printSale();
    Firm firm = test::printFirm();
    // Each case gets its own invoice and firm, so its changes cannot reach the next one.
    GetParam().given(invoice, firm);
    const QString text = PdfProbe(buildThermalReceiptPdf(invoice, firm, std::nullopt)).text();
    const QString missing = missingInOrder(text, GetParam().inOrder);
    EXPECT_TRUE(missing.isEmpty()) << "missing " << missing.toStdString() << " in\n" << text.toStdString();
    // This is a plain substring search over the whole document, so an absent text must not be part
    // of a longer text that the case does print.
    for (const QString &absent : GetParam().absent)
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString() << " in\n" << text.toStdString();
}

const ThermalCase kThermalCases[] = {
    {"HeaderLinesAndTotals",
     [](Invoice &inv, Firm &) {
         // Two pieces at 50 less 5 leave 95, and 18% on that is 17.1, hence the line amount of
         // 112.1. The tax halves into 8.55 CGST and 8.55 SGST. The second line adds 60, which
         // makes the taxable amount 155 and the quantity 3.5.
         inv.lines[0].discountAmount = 5;
         inv.lines[0].gstRate = 18;
         inv.lines[0].amount = 112.1;
         inv.lines.append(test::printLine(u"Loose sugar"_s, 1.5, 40));
         // Without a unit the line must read "1.5 x 40", with no gap or placeholder where "pcs"
         // would stand.
         inv.lines.last().unit.reset();
         inv.cgst = inv.sgst = 8.55;
         inv.taxableAmount = 155;
         inv.roundOff = 0.4;
         inv.total = 173;
         inv.received = 173;
         // A balance of zero drops the balance row, which is why "Balance" is in the absent list.
         inv.balance = 0;
         inv.paymentLabel = u"Cash"_s;
     },
     // (the text reader folds runs of spaces into one)
     {u"Asha Traders"_s,
      u"12 MG Road, Pune"_s,
      u"Ph: 9876543210"_s,
      u"GSTIN: 27ABCDE1234F1Z5"_s,
      u"Tax Invoice"_s,
      u"No: INV-7"_s,
      u"03/04/2026"_s,
      u"Customer"_s,
      u"Sharma Stores"_s,
      u"Item (Qty x Rate)"_s,
      u"Amount"_s,
      u"Green tea"_s,
      u"2 pcs x 50 -5 GST 18%"_s,
      u"112.1"_s,
      u"Loose sugar"_s,
      u"1.5 x 40"_s,
      u"Items: 2"_s,
      u"Qty: 3.5"_s,
      u"Taxable"_s,
      u"₹ 155.00"_s,
      u"CGST"_s,
      u"SGST"_s,
      u"Round off"_s,
      u"0.4"_s,
      u"TOTAL"_s,
      u"₹ 173.00"_s,
      u"Received (Cash)"_s,
      u"Thank you!"_s},
     {u"Balance"_s}},
    {"NoNumberAndNoPaymentRows",
     [](Invoice &inv, Firm &) {
         // An empty number must take its "No: " label away with it, while the date still prints.
         inv.number.clear();
         inv.balance = 0;
     },
     {u"Invoice"_s, u"Date"_s, u"03/04/2026"_s, u"TOTAL"_s},
     {u"No: "_s, u"Received"_s, u"Balance"_s}},
    {"EstimateShowsNoPaymentsEvenWhenSent",
     [](Invoice &inv, Firm &) {
         inv.type = u"estimate"_s;
         // The balance is still 100 from printSale(), so both amounts are there to print, and it
         // is the document's type that must keep the two rows out.
         inv.received = 50;
     },
     {u"Estimate"_s, u"TOTAL"_s},
     {u"Received"_s, u"Balance"_s}},
    {"PaymentsAndLoyalty",
     [](Invoice &inv, Firm &firm) {
         // The parts add up to the 60 received, and with 10 linked later the total of 100 leaves a
         // balance of 30. Known modes print a label, "Cash" or "Cheque", while "barter" has none
         // and prints as stored.
         inv.payments = {PaymentPart {u"cash"_s, std::nullopt, 30, std::nullopt},
                         PaymentPart {u"cheque"_s, std::nullopt, 20, std::nullopt},
                         PaymentPart {u"barter"_s, std::nullopt, 10, std::nullopt}};
         inv.received = 60;
         inv.linkedAmount = 10;
         inv.balance = 30;
         inv.loyaltyEarned = 12;
         inv.loyaltyAmount = 5;
         inv.loyaltyRedeemed = 5;
         firm.settings.invoiceTerms = u"No returns"_s;
     },
     {u"Received (Cash)"_s, u"Received (Cheque)"_s, u"Received (barter)"_s, u"Received later"_s,
      u"Points redeemed (5)"_s, u"Balance"_s, u"₹ 30.00"_s, u"You earned 12 points on this bill"_s,
      u"No returns"_s, u"Thank you!"_s},
     {}},
    {"RegisteredBuyerShowsGstinAndAddress",
     [](Invoice &inv, Firm &) {
         // The state code 29 must print with its name, "29-Karnataka". The next case sets the same
         // state without a GSTIN and expects no place of supply.
         inv.phone = u"9822001122"_s;
         inv.billingAddress = u"4 Station Road, Nashik 422001"_s;
         inv.partyGstin = u"27AAACS1234K1Z2"_s;
         inv.stateOfSupply = u"29"_s;
     },
     {u"Customer"_s, u"Sharma Stores"_s, u"4 Station Road, Nashik 422001"_s, u"Phone"_s, u"9822001122"_s,
      u"GSTIN"_s, u"27AAACS1234K1Z2"_s, u"Place of supply"_s, u"29-Karnataka"_s, u"Item (Qty x Rate)"_s},
     {}},
    {"UnregisteredBuyerShowsNoPlaceOfSupply",
     [](Invoice &inv, Firm &) { inv.stateOfSupply = u"29"_s; },
     {u"Customer"_s, u"Item (Qty x Rate)"_s},
     {u"Place of supply"_s}},
    {"ForeignSaleStaysInRupees",
     [](Invoice &inv, Firm &) {
         // The total of 100 must neither be divided by the rate nor carry the currency's code on
         // the roll.
         inv.currencyCode = u"USD"_s;
         inv.exchangeRate = 83;
     },
     {u"₹ 100.00"_s},
     {u"USD"_s}},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ThermalLayoutTest, ::testing::ValuesIn(kThermalCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- payment receipt and voucher

struct PaymentCase
{
    const char *name;
    // Takes the print options as well as the payment, so a case can add things such as a signature
    // picture.
    std::function<void(Payment &, PrintOptions &)> given;
    QStringList inOrder;
    QStringList absent;
};

void PrintTo(const PaymentCase &c, std::ostream *os)
{
    *os << c.name;
}

class PaymentLayoutTest : public ::testing::TestWithParam<PaymentCase>
{ };

TEST_P(PaymentLayoutTest, PrintsTheExpectedTextsInOrder)
{
    Payment payment = test::printPayment();
    PrintOptions options;
    GetParam().given(payment, options);
    const QString text = PdfProbe(buildPaymentPdf(payment, test::printFirm(), options)).text();
    const QString missing = missingInOrder(text, GetParam().inOrder);
    EXPECT_TRUE(missing.isEmpty()) << "missing " << missing.toStdString() << " in\n" << text.toStdString();
    for (const QString &absent : GetParam().absent)
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString() << " in\n" << text.toStdString();
}

// The first case changes nothing and so pins down the layout of the plain printPayment() receipt.
// With no allocations it has no table, and with no foreign currency it has no "At 1" rate line.
const PaymentCase kPaymentCases[] = {
    {"RupeeReceiptInWords",
     [](Payment &, PrintOptions &) {},
     {u"Payment Receipt"_s, u"Asha Traders"_s, u"Phone: 9876543210"_s, u"State: Maharashtra"_s,
      u"Received From"_s, u"Receipt Details"_s, u"Sharma Stores"_s, u"Receipt No.: 7"_s,
      u"Date: 05/04/2026"_s, u"Payment Mode: Cash"_s, u"Received"_s, u"₹ 1,500.00"_s,
      u"Amount In Words: One Thousand Five Hundred Rupees only"_s, u"For Asha Traders"_s,
      u"Authorized Signatory"_s},
     {u"Received against invoices"_s, u"This payment"_s, u"At 1"_s}},
    {"VoucherKeepsReceiptWords",
     [](Payment &p, PrintOptions &) {
         // Type "out" changes the title, the party heading and the table heading, but "Receipt
         // Details" and "Receipt No." stay. The one allocation takes up all 1500, so no advance
         // row is expected. The bill's own total of 2000 and the 1500 paid now are separate
         // columns.
         p.type = u"out"_s;
         p.allocations = {PaymentAllocation {u"i1"_s, 1500, u"PB-3"_s, u"2026-03-30"_s, 2000}};
         p.linkedAmount = 1500;
     },
     {u"Payment Voucher"_s, u"Paid To"_s, u"Receipt Details"_s, u"Receipt No.: 7"_s, u"Paid"_s,
      u"Paid against bills"_s, u"Date"_s, u"Number"_s, u"Total"_s, u"This payment"_s, u"30/03/2026"_s,
      u"PB-3"_s, u"₹ 2,000.00"_s, u"₹ 1,500.00"_s},
     {u"Payment Receipt"_s, u"Received From"_s, u"On account / advance"_s}},
    {"ForeignPaymentWithLoss",
     [](Payment &p, PrintOptions &) {
         // 100 USD at 83 gives the base amount of 8300. The negative gain must print as a loss of
         // 12.50 without a minus sign, and a foreign amount gets no words.
         p.amount = 100;
         p.currencyCode = u"USD"_s;
         p.exchangeRate = 83;
         p.baseAmount = 8300;
         p.fxGain = -12.5;
         p.description = u"Advance for April"_s;
     },
     {u"USD 100.00"_s, u"At 1 USD = ₹ 83.00: ₹ 8,300.00"_s, u"Exchange loss ₹ 12.50"_s,
      u"Description: Advance for April"_s},
     {u"Amount In Words"_s, u"Exchange gain"_s}},
    {"PartlyAllocatedShowsTheAdvance",
     [](Payment &p, PrintOptions &options) {
         // 1000 paid less 600 allocated leaves 400 on account. The allocation has no date, and its
         // row must print all the same.
         p.amount = p.baseAmount = 1000;
         p.linkedAmount = 600;
         p.allocations = {PaymentAllocation {u"i1"_s, 600, u"INV-3"_s, std::nullopt, 600}};
         options.signature = test::pngOf(Qt::blue);
     },
     {u"Received against invoices"_s, u"INV-3"_s, u"₹ 600.00"_s, u"On account / advance"_s, u"₹ 400.00"_s},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PaymentLayoutTest, ::testing::ValuesIn(kPaymentCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PaymentPdfPages, LongAllocationTableContinuesWithItsHeader)
{
    Payment payment = test::printPayment();
    // The linked amount equals the whole payment, 9000, matching 90 allocations of 100 each.
    payment.amount = payment.baseAmount = 90 * 100;
    payment.linkedAmount = payment.amount;
    for (int i = 0; i < 90; ++i)
        payment.allocations.append(
            PaymentAllocation {u"i%1"_s.arg(i), 100, u"INV-%1"_s.arg(i + 1), u"2026-04-01"_s, 100});
    const PdfProbe pdf(buildPaymentPdf(payment, test::printFirm(), {}));
    // Stops the test here when there is no second page, since the next step reads page 2.
    ASSERT_GE(pdf.pageCount(), 2);
    EXPECT_EQ(pdf.title(), u"Payment-In 7"_s);
    // text() with a page counts from 1, unlike pageSize(), which counts from 0.
    const QString second = pdf.text(2);
    EXPECT_EQ(missingInOrder(second, {u"Date"_s, u"Number"_s, u"Total"_s, u"This payment"_s, u"INV-"_s}),
              QString())
        << second.toStdString();
    const QString all = pdf.text();
    // The newline or space after the number keeps INV-1 from being found inside INV-10.
    for (int i = 1; i <= 90; ++i) // no row is lost at the break
        EXPECT_TRUE(all.contains(u"INV-%1\n"_s.arg(i)) || all.contains(u"INV-%1 "_s.arg(i))) << i;
    // The signature block must come after the table, on the last page, however many pages the
    // table takes.
    EXPECT_TRUE(pdf.text(pdf.pageCount()).contains(u"Authorized Signatory"_s));
}

} // namespace
} // namespace orvane

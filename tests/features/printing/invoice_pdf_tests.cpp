/*
 * Builds invoices from fixture sales, turns each into PDF bytes with buildInvoicePdf and checks
 * what comes back through PdfProbe: text, page count and size, font list, scannable codes or
 * rendered pixels. Table-driven cases start from a fresh fixture, change it and compare the
 * extracted text, while larger sales made by fullSale and fiveRateSale push the layout over page
 * breaks. The last tests call the colour parser and the file name helper directly. Page numbers
 * start at 1 for text() but at 0 for pageSize(), render(), codes() and inkBottom().
 */
#include "data/models/document.h"
#include "data/models/firm.h"
#include "features/printing/pdf/invoice_pdf.h"
#include "features/printing/pdf/print_blocks.h"
#include "features/printing/pdf/print_options.h"
#include "pdf_probe.h"
#include "printing_fixtures.h"
#include "shared/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::missingInOrder;
using test::PdfProbe;

// Gives every test one way in, with default print options unless a test passes its own.
QByteArray invoicePdf(const Invoice &invoice, const Firm &firm, const PrintOptions &options = {})
{
    return buildInvoicePdf(invoice, firm, options);
}

// --- what the A4 invoice prints, read back from the PDF

struct LayoutCase
{
    const char *name;
    // Edits the fixtures in place just before the PDF is built, so a case states only how it
    // differs from the plain sale.
    std::function<void(Invoice &, Firm &, PrintOptions &)> given;
    // The search moves forward only, so a text listed twice has to be printed twice. "₹ 50.00"
    // after Received and again after Balance needs two separate amounts.
    QStringList inOrder; // each found after the one before
    // Matched as plain substrings anywhere in the document, so a short entry such as "0%" would
    // also be hit by "10%".
    QStringList absent;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it a failure would print the struct as raw bytes.
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceLayoutTest : public ::testing::TestWithParam<LayoutCase>
{ };

TEST_P(InvoiceLayoutTest, PrintsTheExpectedTextsInOrder)
{
    // Fixtures are made anew for each case, because the case's function changes them and nothing
    // may carry over to the next one.
    Invoice invoice = test::printSale();
    Firm firm = test::printFirm();
    PrintOptions options;
    GetParam().given(invoice, firm, options);
    const QString text = PdfProbe(invoicePdf(invoice, firm, options)).text();
    // An empty result means that the whole list was found in order; otherwise it holds the text to
    // name in the failure message.
    const QString missing = missingInOrder(text, GetParam().inOrder);
    EXPECT_TRUE(missing.isEmpty()) << "missing " << missing.toStdString() << " in\n" << text.toStdString();
    for (const QString &absent : GetParam().absent) {
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString() << " in\n" << text.toStdString();
    }
}

const LayoutCase kLayoutCases[] = {
    {"NoTaxPrintsSixColumnsAndSubTotal",
     [](Invoice &, Firm &, PrintOptions &) {},
     {u"Invoice"_s,
      u"Asha Traders"_s,
      u"12 MG Road, Pune"_s,
      u"Phone: 9876543210"_s,
      u"Email: asha@example.in"_s,
      u"GSTIN: 27ABCDE1234F1Z5"_s,
      u"State: Maharashtra"_s,
      u"Bill To"_s,
      u"Invoice Details"_s,
      u"Sharma Stores"_s,
      u"Invoice Number: INV-7"_s,
      u"Date: 03/04/2026"_s,
      u"# Item name Quantity Unit Price/Unit Amount\n"_s,
      u"Green tea"_s,
      u"₹ 50.00"_s,
      u"₹ 100.00"_s,
      u"Invoice Amount In Words"_s,
      u"One Hundred Rupees only"_s,
      u"Sub Total"_s,
      u"Total"_s,
      u"Received"_s,
      u"Balance"_s,
      u"For Asha Traders"_s,
      u"Authorized Signatory"_s},
     {u"Tax Invoice"_s, u"HSN/SAC"_s, u"Discount"_s, u"Taxable Amount"_s, u"Tax Summary"_s, u"Ship To"_s,
      u"Payment Mode"_s, u"Due Date"_s, u"Terms and Conditions"_s, u"Place of supply"_s}},
    {"TaxWithGstinIsATaxInvoiceWithItsSummary",
     [](Invoice &inv, Firm &, PrintOptions &) {
         // Adds a second and a third line to the fixture's single one, giving three rates: 18% on
         // the first, 5% on Sugar and none on Water. The summary is expected to list 5% before
         // 18%, although the 18% line comes first on the bill.
         inv.lines.append(test::printLine(u"Sugar"_s, 1, 40));
         inv.lines.last().gstRate = 5;
         inv.lines.append(test::printLine(u"Water"_s, 1, 10)); // no GST: not in the summary
         test::addTax(inv);
         // These assignments come after addTax so that they are the values the builder sees,
         // whatever addTax wrote to the lines. Sugar costs 40, so 5% is 2, split into 1 of CGST
         // and 1 of SGST.
         inv.lines[1].gstRate = 5;
         inv.lines[1].cgst = inv.lines[1].sgst = 1;
         inv.lines[2].gstRate = 0;
         inv.lines[2].cgst = inv.lines[2].sgst = 0;
         inv.pricesIncludeTax = true;
         inv.stateOfSupply = u"27"_s;
     },
     {u"Tax Invoice"_s, u"Invoice Details"_s, u"Place of supply: 27-Maharashtra"_s, u"HSN/SAC"_s, u"GST"_s,
      u"0902"_s, u"₹ 18.00 (18%)"_s, u"Unit prices are inclusive of GST."_s, u"Taxable Amount"_s, u"CGST"_s,
      u"SGST"_s, u"Tax Summary"_s, u"GST Rate"_s, u"Taxable Amount"_s, u"CGST"_s, u"SGST"_s, u"Total Tax"_s,
      u"5%"_s, u"18%"_s},
     {u"Sub Total"_s, u"IGST"_s, u"0%"_s}},
    {"TaxWithoutFirmGstinIsAnInvoice",
     [](Invoice &inv, Firm &firm, PrintOptions &) {
         test::addTax(inv);
         // Tax is still charged, but without the firm's own GSTIN the title falls back to
         // "Invoice". That word is also part of "Tax Invoice", so it is the absent list that tells
         // the two titles apart.
         firm.gstin.reset();
     },
     {u"Invoice"_s, u"Taxable Amount"_s},
     {u"Tax Invoice"_s}},
    {"PurchaseBillWithTaxKeepsItsTitle",
     [](Invoice &inv, Firm &, PrintOptions &) {
         // The type decides the wording even when tax is present: the party box becomes "Bill
         // From", the number becomes "Bill Number" and money handed over is "Paid", not
         // "Received".
         inv.type = u"purchase"_s;
         test::addTax(inv);
     },
     {u"Purchase Bill"_s, u"Bill From"_s, u"Purchase Bill Details"_s, u"Bill Number: INV-7"_s, u"Paid"_s},
     {u"Tax Invoice"_s, u"Received"_s}},
    {"InterStateSummaryHasOneIgstColumn",
     [](Invoice &inv, Firm &, PrintOptions &) { test::addTax(inv, true); },
     {u"IGST"_s, u"Tax Summary"_s, u"GST Rate"_s, u"Taxable Amount"_s, u"IGST"_s, u"Total Tax"_s},
     {u"CGST"_s, u"SGST"_s}},
    {"WholeBillDiscountPerCentInLabel",
     [](Invoice &inv, Firm &, PrintOptions &) {
         // A whole percentage goes into the label, so 10 gives "Discount (10%)"; the next case
         // shows that 3.45 leaves the label bare.
         inv.discountPct = 10;
         inv.discountAmount = 10;
     },
     {u"Discount (10%)"_s, u"₹ 10.00"_s},
     {}},
    {"FractionalBillDiscountLabelAlone",
     [](Invoice &inv, Firm &, PrintOptions &) {
         // The amount alone is printed here. "Discount (" in the absent list catches any
         // percentage in the label, whether it is rounded or written in full.
         inv.discountPct = 3.45;
         inv.discountAmount = 3.45;
     },
     {u"Discount"_s, u"₹ 3.45"_s},
     {u"Discount ("_s}},
    {"LineDiscountAddsItsColumn",
     [](Invoice &inv, Firm &, PrintOptions &) {
         // Unlike the whole-bill discount, a line discount keeps a fractional percentage: 5 at
         // 2.5% prints as "₹ 5.00 (2.5%)" in a column that appears only when it is needed.
         inv.lines[0].discountAmount = 5;
         inv.lines[0].discountPct = 2.5;
     },
     {u"Discount"_s, u"₹ 5.00 (2.5%)"_s},
     {}},
    {"OnePaymentShowsItsMode",
     [](Invoice &inv, Firm &, PrintOptions &) {
         // Half of the 100 is paid, so Received and Balance show the same figure and each must be
         // found in its own place.
         inv.received = 50;
         inv.balance = 50;
         inv.paymentLabel = u"UPI"_s;
     },
     {u"Received"_s, u"₹ 50.00"_s, u"Balance"_s, u"₹ 50.00"_s, u"Payment Mode"_s, u"UPI"_s},
     {}},
    {"SplitPaymentsOneRowPerPart",
     [](Invoice &inv, Firm &, PrintOptions &) {
         inv.received = 100;
         inv.balance = 0;
         // The parts add up to the received amount, 60 + 40 = 100. With more than one part each
         // gets a row labelled with its mode, and the single "Payment Mode" row disappears.
         inv.payments = {PaymentPart {u"cash"_s, std::nullopt, 60, std::nullopt},
                         PaymentPart {u"upi"_s, std::nullopt, 40, std::nullopt}};
     },
     {u"Received (Cash)"_s, u"₹ 60.00"_s, u"Received (UPI)"_s, u"₹ 40.00"_s, u"Balance"_s},
     {u"Payment Mode"_s}},
    {"EstimateCarriesNoPayments",
     [](Invoice &inv, Firm &, PrintOptions &) {
         inv.type = u"estimate"_s;
         // A received amount is set on purpose: an estimate has to hide the payment rows even when
         // money is recorded on it.
         inv.received = 50;
     },
     {u"Estimate"_s, u"Estimate For"_s, u"Estimate Details"_s, u"Estimate Amount In Words"_s},
     {u"Received"_s, u"Balance"_s, u"Payment Mode"_s}},
    {"ForeignCurrencyPrintsItsCurrencyAndNote",
     [](Invoice &inv, Firm &firm, PrintOptions &options) {
         inv.currencyCode = u"USD"_s;
         // Booked figures are in rupees and divide by 83 to give the printed ones: 4150 / 83 = 50
         // for the price, 8300 / 83 = 100 for the amount and 8.3 / 83 = 0.10 for the round off.
         // The MRP is the exception and stays in rupees.
         inv.exchangeRate = 83;
         inv.lines[0].price = 4150;
         inv.lines[0].fxPrice = 50;
         inv.lines[0].amount = 8300;
         inv.lines[0].fxAmount = 100;
         inv.lines[0].mrp = 99;
         inv.subtotal = inv.total = inv.balance = 8300;
         inv.fxTotal = 100;
         inv.roundOff = 8.3;
         // UPI is switched on and has an id, so the missing "Scan to pay" is due to the foreign
         // currency and not to the firm's settings.
         firm.settings.upiQrOnInvoice = true;
         firm.settings.upiId = u"asha@upi"_s;
         options.currencySymbol = u"$"_s;
     },
     {u"MRP ₹ 99.00"_s, u"$ 50.00"_s, u"$ 100.00"_s, u"Currency"_s, u"Amounts are in USD. 1 USD = ₹ 83.00"_s,
      u"Booked in INR: ₹ 8,300.00"_s, u"Sub Total"_s, u"$ 100.00"_s, u"Round off"_s, u"$ 0.10"_s, u"Total"_s,
      u"$ 100.00"_s},
     {u"Amount In Words"_s, u"Scan to pay"_s}},
    {"PartyBoxesAndItemDetails",
     [](Invoice &inv, Firm &firm, PrintOptions &options) {
         inv.billingAddress = u"4 Park Street"_s;
         inv.phone = u"9000000001"_s;
         inv.partyGstin = u"27PQRST9876K1Z2"_s;
         inv.shippingAddress = u"  Plot 9, Chakan  "_s;
         // Dates are stored year first and printed day first: 2026-04-18 appears as 18/04/2026,
         // and the batch expiry is turned round in the same way.
         inv.dueDate = u"2026-04-18"_s;
         inv.description = u"Deliver by noon"_s;
         inv.lines[0].batchNo = u"B12"_s;
         inv.lines[0].expiryDate = u"2027-01-31"_s;
         inv.lines[0].serialNos = u"S1, S2"_s;
         inv.charges = {InvoiceCharge {u"Shipping"_s, 30}};
         inv.tcsAmount = 1;
         inv.tcsRate = 0.1;
         inv.roundOff = -0.4;
         // The line break in the terms has to survive, so each half is looked for as a text of its
         // own.
         firm.settings.invoiceTerms = u"Goods once sold\nare not taken back"_s;
         // A label of the firm's own replaces the default, which is why "Authorized Signatory"
         // must be absent.
         firm.settings.signatureLabel = u"Proprietor"_s;
         options.partyExtras = {{u"Route"_s, u"North 4"_s}};
     },
     {u"Bill To"_s,
      u"Ship To"_s,
      u"Invoice Details"_s,
      u"Sharma Stores"_s,
      u"4 Park Street"_s,
      u"Contact No.: 9000000001"_s,
      u"GSTIN: 27PQRST9876K1Z2"_s,
      u"Route: North 4"_s,
      u"Plot 9, Chakan"_s,
      u"Due Date: 18/04/2026"_s,
      u"Green tea"_s,
      u"Batch B12 · Exp 31/01/2027"_s,
      u"SN: S1, S2"_s,
      u"Description"_s,
      u"Deliver by noon"_s,
      u"Shipping"_s,
      u"₹ 30.00"_s,
      u"TCS (0.1%)"_s,
      u"Round off"_s,
      u"-0.4"_s,
      u"Terms and Conditions"_s,
      u"Goods once sold"_s,
      u"are not taken back"_s,
      u"Proprietor"_s},
     {u"Authorized Signatory"_s}},
    {"UserTextPrintsAsTyped",
     [](Invoice &inv, Firm &firm, PrintOptions &) {
         // Names must reach the page as literal characters. If they were laid out as rich text,
         // the tags would vanish from the extracted text and the img element would be taken as a
         // picture to load.
         inv.lines[0].name = u"<b>Tea</b> & co <img src=\"/etc/passwd\">"_s;
         firm.name = u"<i>A&B</i>"_s;
     },
     {u"<i>A&B</i>"_s, u"<b>Tea</b> & co <img src=\"/etc/passwd\">"_s},
     {}},
};

// The generator turns each case name into part of the test name, so names must be unique and hold
// only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, InvoiceLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- page facts

TEST(InvoicePdfPages, A4WithTitleFontsAndTheHeaderRowRepeated)
{
    Invoice invoice = test::printSale();
    for (int i = 0; i < 60; ++i)
        invoice.lines.append(test::printLine(u"Line %1"_s.arg(i + 2), 1, 10));
    const PdfProbe pdf(invoicePdf(invoice, test::printFirm()));
    ASSERT_GE(pdf.pageCount(), 2);
    // A4 is 210 by 297 mm; at 72 points to 25.4 mm that is 595.28 by 841.89 points.
    EXPECT_NEAR(pdf.pageSize(0).width(), 595.28, 0.01);
    EXPECT_NEAR(pdf.pageSize(0).height(), 841.89, 0.01);
    EXPECT_EQ(pdf.title(), u"Sale INV-7"_s);
    const QString second = pdf.text(2);
    // Headings must come before the first "Line " on page two, which shows that the header row is
    // repeated above the rows carried over and not merely present somewhere.
    EXPECT_EQ(missingInOrder(second, {u"Item name"_s, u"Quantity"_s, u"Line "_s}), QString())
        << second.toStdString();
    const QString fonts = pdf.fonts();
    EXPECT_TRUE(fonts.contains(u"Roboto-Regular"_s) || fonts.contains(u"Roboto"_s)) << fonts.toStdString();
    int embedded = 0;
    for (const QString &line : fonts.split(u'\n')) {
        if (line.contains(u"Roboto"_s) && line.contains(u" yes "_s))
            ++embedded;
    }
    EXPECT_TRUE(fonts.contains(u"Bold"_s)) << fonts.toStdString();
    // Regular and bold are separate faces with a row each in the font list, so at least two Roboto
    // rows are expected.
    EXPECT_GE(embedded, 2) << fonts.toStdString();
}

// --- names in the scripts of this market

struct ScriptCase
{
    // Searched for inside the font list and also used as the test name, so it must be free of
    // spaces and hyphens.
    const char *font; // the face pdffonts names
    QString party;
    QString address;
    QString item;
};

void PrintTo(const ScriptCase &c, std::ostream *os)
{
    *os << c.font;
}

class InvoiceScriptTest : public ::testing::TestWithParam<ScriptCase>
{ };

TEST_P(InvoiceScriptTest, PrintsTheBuyerAndItemsInAnEmbeddedFaceOfTheirScript)
{
    const ScriptCase &c = GetParam();
    Invoice invoice = test::printSale();
    // Party, address and item all use the same script, so both the party box and the item table
    // need its face. The line stays at 2 × 50.
    invoice.partyName = c.party;
    invoice.billingAddress = c.address;
    invoice.lines = {test::printLine(c.item, 2, 50)};
    const PdfProbe pdf(invoicePdf(invoice, test::printFirm()));
    // Written in the script's face, embedded, and Roboto still writes the rest.
    const QString fonts = pdf.fonts();
    // One matching row is enough, because the face may be listed beside others; the flag stays
    // true once it has been set.
    bool embedded = false;
    for (const QString &line : fonts.split(u'\n'))
        embedded = embedded || (line.contains(QLatin1String(c.font)) && line.contains(u" yes "_s));
    EXPECT_TRUE(embedded) << fonts.toStdString();
    // Labels and figures remain Latin, so the script's face has to be used alongside Roboto and
    // must not replace it.
    EXPECT_TRUE(fonts.contains(u"Roboto"_s)) << fonts.toStdString();
    EXPECT_TRUE(pdf.text().contains(u"Bill To"_s));
}

const ScriptCase kScriptCases[] = {
    {"NotoSansDevanagari", u"लक्ष्मी नारायण"_s, u"मुंबई महाराष्ट्र"_s, u"चाय"_s},
    {"NotoSansBengali", u"রহিম স্টোর"_s, u"কলকাতা"_s, u"চা"_s},
    {"NotoSansGujarati", u"પટેલ સ્ટોર"_s, u"અમદાવાદ"_s, u"ચા"_s},
    {"NotoSansGurmukhi", u"ਸਿੰਘ ਸਟੋਰ"_s, u"ਅੰਮ੍ਰਿਤਸਰ"_s, u"ਚਾਹ"_s},
    {"NotoSansKannada", u"ರಾವ್ ಅಂಗಡಿ"_s, u"ಬೆಂಗಳೂರು"_s, u"ಚಹಾ"_s},
    {"NotoSansMalayalam", u"നായർ സ്റ്റോർ"_s, u"കൊച്ചി"_s, u"ചായ"_s},
    {"NotoSansOriya", u"ଦାସ ଷ୍ଟୋର"_s, u"କଟକ"_s, u"ଚା"_s},
    {"NotoSansTamil", u"முருகன் கடை"_s, u"சென்னை"_s, u"தேநீர்"_s},
    {"NotoSansTelugu", u"రెడ్డి దుకాణం"_s, u"హైదరాబాద్"_s, u"టీ"_s},
};

INSTANTIATE_TEST_SUITE_P(Scripts, InvoiceScriptTest, ::testing::ValuesIn(kScriptCases),
                         [](const ::testing::TestParamInfo<ScriptCase> &info) {
                             return std::string(info.param.font);
                         });

TEST(InvoiceScripts, AHindiNameIsDrawnInItsLettersWithItsConjunctsJoined)
{
    // Everything but the party name is the same in each render, so any difference between two
    // images comes from how that name is drawn.
    const auto render = [](const QString &name) {
        Invoice invoice = test::printSale();
        invoice.partyName = name;
        return PdfProbe(invoicePdf(invoice, test::printFirm())).render(0, 2);
    };
    const QImage joined = render(u"क्षमा"_s);
    // Two null images compare equal, so a failed render has to stop the test here or the
    // steadiness check below would pass on nothing.
    ASSERT_FALSE(joined.isNull());
    EXPECT_EQ(render(u"क्षमा"_s), joined); // the render itself is steady
    // Other letters, as many, look otherwise: they are not all the same empty box.
    EXPECT_NE(render(u"गगगगग"_s), joined);
    // क्ष joined is one sign; with a zero-width non-joiner between its halves it shows the virama. Drawn a
    // character at a time, without shaping, the two would look alike.
    EXPECT_NE(render(u"क्\u200Cषमा"_s), joined);
}

// --- the A4 item table and where the closing blocks go

// A sale of `count` lines with every optional column in use: HSN, a line discount, GST and cess. Names of
// several words (one of them the line's own mark) and figures of up to eight digits.
Invoice fullSale(int count)
{
    Invoice invoice = test::printSale();
    // The fixture's own line is dropped so that the invoice holds exactly count lines, each with
    // the same set of columns filled.
    invoice.lines.clear();
    double taxable = 0;
    double tax = 0;
    double cess = 0;
    for (int i = 0; i < count; ++i) {
        InvoiceLine line = test::printLine(u"Whole wheat chakki atta premium mark%1"_s.arg(i + 1), 12.5 + i,
                                           1008 + 997.25 * i);
        line.unit = u"PCS"_s;
        line.hsnCode = u"11010000"_s;
        line.discountPct = 10;
        line.discountAmount = std::round(line.quantity * line.price * 10) / 100;
        line.taxableValue = line.quantity * line.price - line.discountAmount;
        line.gstRate = 18;
        line.cessRate = 1;
        // Half of the 18% goes to each tax. On 11340 that is 1020.60 each, the 1% cess is 113.40,
        // and the line amount comes to 11340 + 2041.20 + 113.40 = 13494.60.
        line.cgst = line.sgst = std::round(line.taxableValue * 9) / 100;
        line.cess = std::round(line.taxableValue) / 100;
        line.amount = line.taxableValue + line.cgst + line.sgst + line.cess;
        taxable += line.taxableValue;
        tax += line.cgst + line.sgst;
        cess += line.cess;
        invoice.lines.append(line);
    }
    invoice.taxableAmount = taxable;
    // Each line has equal CGST and SGST, so halving the running sum gives back the total of either
    // one.
    invoice.cgst = invoice.sgst = tax / 2;
    invoice.cess = cess;
    invoice.total = invoice.balance = taxable + tax + cess;
    return invoice;
}

TEST(InvoiceItemTable, NoHeadingWordNameWordOrFigureIsSplitInAnyStyle)
{
    Firm firm = test::printFirm();
    for (const QString &style : {u"classic"_s, u"modern"_s, u"minimal"_s}) {
        for (int count : {1, 2, 9, 27, 60}) {
            SCOPED_TRACE(QString(style + u" with "_s + QString::number(count) + u" lines"_s).toStdString());
            PrintOptions options;
            options.style = style;
            const Invoice invoice = fullSale(count);
            const PdfProbe pdf(invoicePdf(invoice, firm, options));
            const QString text = pdf.text();
            // Every page with item rows repeats the heading row, each heading whole.
            const QStringList headings {u"Item name"_s,  u"HSN/SAC"_s,  u"Quantity"_s, u"Unit"_s,
                                        u"Price/Unit"_s, u"Discount"_s, u"GST"_s,      u"Amount"_s};
            for (int page = 1; page <= pdf.pageCount(); ++page) {
                const QString pageText = pdf.text(page);
                // "premium" is in every item name, so it marks the pages that hold item rows. A
                // page with only closing blocks needs no heading row and is passed over.
                if (!pageText.contains(u"premium"_s))
                    continue;
                for (const QString &heading : headings) {
                    EXPECT_TRUE(pageText.contains(heading)) << heading.toStdString() << "\n"
                                                            << pageText.toStdString();
                }
            }
            // A word broken across two lines would be extracted in pieces and its count would drop
            // below the number of lines. "(19%)" is the GST column's combined rate, 18% GST plus
            // 1% cess.
            for (const QString &word : {u"Whole"_s, u"wheat"_s, u"chakki"_s, u"atta"_s, u"premium"_s,
                                        u"PCS"_s, u"11010000"_s, u"(10%)"_s, u"(19%)"_s})
                EXPECT_GE(text.count(word), count) << word.toStdString() << "\n" << text.toStdString();
            for (const InvoiceLine &line : invoice.lines) {
                // The last word of the name is the line's own mark, and the GST cell adds the cess
                // to both taxes, which gives 2154.60 on the first line. Expected cells go through
                // qty and money so that only their wholeness is in question.
                for (const QString &cell : {line.name.split(u' ').last(), qty(line.quantity),
                                            money(line.price), money(line.discountAmount),
                                            money(line.cgst + line.sgst + line.cess), money(line.amount)})
                    EXPECT_TRUE(text.contains(cell)) << cell.toStdString() << "\n" << text.toStdString();
            }
        }
    }
}

TEST(InvoicePdfPages, TheClosingBlocksStayWithTheTableAndNoPageHoldsOnlyTheSignature)
{
    Firm firm = test::printFirm();
    firm.settings.invoiceTerms = u"Goods once sold are not taken back."_s;
    PrintOptions options;
    // Logo and signature pictures make the header and the closing block taller, which puts the
    // page breaks under more strain than plain text would.
    options.signature = test::pngOf(Qt::darkBlue, 120, 40);
    options.logo = test::pngOf(Qt::darkRed, 64, 64);
    // Terms on and off, five lengths and three styles are all combined, because each of them moves
    // the point where the closing blocks meet the end of a page.
    for (const bool terms : {true, false}) {
        firm.settings.invoiceTerms = terms ? u"Goods once sold are not taken back."_s : QString();
        for (const int lines : {1, 2, 10, 30, 60}) {
            for (const QString &style : {u"classic"_s, u"modern"_s, u"minimal"_s}) {
                SCOPED_TRACE(QString(style + u" with "_s + QString::number(lines) + u" lines"_s
                                     + (terms ? u" and terms"_s : QString()))
                                 .toStdString());
                options.style = style;
                const PdfProbe pdf(invoicePdf(fullSale(lines), firm, options));
                const int pages = pdf.pageCount();
                if (lines <= 2) {
                    EXPECT_EQ(pages, 1);
                }
                // A page breaks only where the next block would not fit: no page before the last is left
                // with its lower part empty.
                for (int page = 0; page + 1 < pages; ++page) {
                    EXPECT_GT(pdf.inkBottom(page), 0.6 * pdf.pageSize(page).height()) << "page " << page + 1;
                }
                // The last page carries more than "For …" and the signatory's line.
                QString last = pdf.text(pages);
                EXPECT_TRUE(last.contains(u"Authorized Signatory"_s)) << last.toStdString();
                // Both signature lines are cut from the copied text; whatever is left after
                // trimming proves that other content shares the page.
                last.remove(u"For Asha Traders"_s).remove(u"Authorized Signatory"_s);
                EXPECT_FALSE(last.trimmed().isEmpty()) << "the signature alone on page " << pages;
            }
        }
    }
}

// A two-line sale to a registered party with everything a shop puts on it: logo, email, the buyer's GSTIN,
// address and own field, item pictures, two tax rates, a part payment, terms, the UPI code and a signature.
TEST(InvoicePdfPages, ATwoLineSaleWithEveryBlockFitsOnePage)
{
    Firm firm = test::printFirm();
    firm.settings.invoiceTerms =
        u"Goods once sold are not taken back.\nInterest at 18% after the due date."_s;
    firm.settings.upiQrOnInvoice = true;
    firm.settings.upiId = u"asha@okbank"_s;
    Invoice sale = test::printSale();
    sale.partyGstin = u"27AAECK4321M1Z9"_s;
    sale.phone = u"9844444444"_s;
    sale.billingAddress = u"4 Station Road, Nashik - 422001"_s;
    sale.stateOfSupply = u"27"_s;
    InvoiceLine tea = test::printLine(u"Assam Tea 1 kg"_s, 4, 420);
    tea.hsnCode = u"0902"_s;
    tea.gstRate = 5;
    tea.cgst = tea.sgst = 42;
    tea.amount = 1764;
    // This id is the key under which the picture is put into itemPictures below; the two must
    // match for the picture to be found.
    tea.imageFileId = u"photo"_s;
    InvoiceLine delivery = test::printLine(u"Home Delivery"_s, 1, 50);
    delivery.unit = u"NOS"_s;
    delivery.hsnCode = u"9965"_s;
    delivery.gstRate = 18;
    delivery.cgst = delivery.sgst = 4.5;
    delivery.amount = 59;
    sale.lines = {tea, delivery};
    // The figures agree with the lines: 4 × 420 + 50 = 1730 taxable, 42 + 4.5 = 46.5 for each tax,
    // 1730 + 93 = 1823 in total, and 1323 is left after the 500 received.
    sale.taxableAmount = sale.subtotal = 1730;
    sale.cgst = sale.sgst = 46.5;
    sale.total = 1823;
    sale.received = 500;
    sale.balance = 1323;
    sale.paymentLabel = u"Cash"_s;
    PrintOptions options;
    options.logo = test::pngOf(Qt::darkRed, 64, 64);
    options.signature = test::pngOf(Qt::darkBlue, 120, 40);
    options.itemPictures.insert(u"photo"_s, test::pngOf(Qt::darkGreen, 34, 34));
    options.partyExtras = {{u"Route"_s, u"Nashik 2"_s}};
    for (const QString &style : {u"classic"_s, u"modern"_s, u"minimal"_s}) {
        options.style = style;
        const QByteArray bytes = invoicePdf(sale, firm, options);
        const PdfProbe pdf(bytes);
        EXPECT_EQ(pdf.pageCount(), 1) << style.toStdString();
        // Checking the closing texts as well rules out a single page reached by leaving blocks
        // out.
        EXPECT_EQ(test::missingInOrder(
                      pdf.text(1), {u"Terms and Conditions"_s, u"Scan to pay"_s, u"Authorized Signatory"_s}),
                  QString())
            << style.toStdString();
    }
}

// Five lines at five GST rates: the tax summary has a row for each. With short names the page holds terms and
// the UPI code as well.
Invoice fiveRateSale(bool shortNames)
{
    Invoice sale = test::printSale();
    sale.lines.clear();
    // The loop adds to these sums, so the fixture's own figures have to be cleared first or they
    // would be counted in.
    sale.taxableAmount = sale.subtotal = sale.cgst = sale.sgst = 0;
    const double rates[] = {3, 5, 12, 18, 28};
    for (int i = 0; i < 5; ++i) {
        InvoiceLine line = test::printLine(
            shortNames ? u"Item %1"_s.arg(i + 1) : u"Cold pressed groundnut oil tin %1 litre"_s.arg(i + 1),
            2 + i, 1250.5 * (i + 1));
        line.hsnCode = u"1508"_s;
        line.gstRate = rates[i];
        // Half the rate for each tax, rounded to two decimals. A taxable value of 2501 at 3% gives
        // 3751.5, which rounds to 3752 and so to 37.52 each.
        line.cgst = line.sgst = std::round(line.taxableValue * rates[i] / 2) / 100;
        line.amount = line.taxableValue + line.cgst + line.sgst;
        sale.taxableAmount += line.taxableValue;
        sale.cgst += line.cgst;
        sale.sgst += line.sgst;
        sale.lines.append(line);
    }
    sale.subtotal = sale.taxableAmount;
    sale.total = sale.balance = sale.taxableAmount + sale.cgst + sale.sgst;
    return sale;
}

TEST(InvoicePdfPages, AFiveLineInvoiceFitsOnePageAndALongOneKeepsItsClosingBlockWhole)
{
    PrintOptions options;
    options.logo = test::pngOf(Qt::darkRed, 64, 64);
    options.signature = test::pngOf(Qt::darkBlue, 120, 40);
    // The summary's rows in order; the signature may stand beside them.
    const auto closingMissing = [](const QString &page) {
        QString missing =
            missingInOrder(page, {u"Tax Summary"_s, u"3%"_s, u"5%"_s, u"12%"_s, u"18%"_s, u"28%"_s});
        for (const QString &line : {u"For Asha Traders"_s, u"Authorized Signatory"_s}) {
            if (missing.isEmpty() && !page.contains(line))
                missing = line;
        }
        return missing;
    };
    // The flag does double duty: it turns on terms and the UPI code, and through fiveRateSale it
    // also picks the short names that leave room for them.
    for (const bool extras : {false, true}) {
        Firm firm = test::printFirm();
        if (extras) {
            firm.settings.invoiceTerms =
                u"Goods once sold are not taken back.\nInterest at 18% after 30 days."_s;
            firm.settings.upiQrOnInvoice = true;
            firm.settings.upiId = u"asha@okbank"_s;
        }
        for (const QString &style : {u"classic"_s, u"modern"_s, u"minimal"_s}) {
            SCOPED_TRACE(QString(style + (extras ? u" with terms and UPI"_s : QString())).toStdString());
            options.style = style;
            const PdfProbe shortOne(invoicePdf(fiveRateSale(extras), firm, options));
            EXPECT_EQ(shortOne.pageCount(), 1);
            EXPECT_EQ(closingMissing(shortOne.text(1)), QString());

            // A long bill runs on; its closing block (summary header, every rate's row, the signature)
            // stands whole on the last page.
            Invoice longOne = fiveRateSale(extras);
            // Copies of the first five lines bring the bill to 30 without adding a rate, so the
            // summary should still have five rows. Only the layout is checked, and the invoice
            // totals stay as they were for five lines.
            for (int i = 0; i < 25; ++i)
                longOne.lines.append(longOne.lines.at(i % 5));
            const PdfProbe flowing(invoicePdf(longOne, firm, options));
            // Without a second page the check of the last page would only repeat the short case,
            // so the test stops here if the bill does not run over.
            ASSERT_GE(flowing.pageCount(), 2);
            const QString last = flowing.text(flowing.pageCount());
            EXPECT_EQ(closingMissing(last), QString()) << last.toStdString();
            if (extras) {
                EXPECT_EQ(missingInOrder(last, {u"Terms and Conditions"_s, u"Scan to pay"_s}), QString());
            }
        }
    }
}

// --- codes

TEST(InvoicePdfCodes, UpiAndEinvoiceCodesScanExactly)
{
    Invoice invoice = test::printSale();
    // Chosen to show both number forms: the code carries 1250.50, padded to two decimals and
    // without grouping, while the printed caption reads ₹ 1,250.50.
    invoice.balance = 1250.5;
    invoice.einvoiceStatus = u"generated"_s;
    invoice.irn = u"a1b2c3"_s;
    invoice.ackNo = u"112233"_s;
    invoice.signedQr = u"eyJhbGciOiJSUzI1NiJ9.signed"_s;
    Firm firm = test::printFirm();
    // The ampersand and the spaces need percent-encoding in the payment link. A bare "&" would end
    // the pn value early and start another parameter.
    firm.name = u"Asha & Sons Traders"_s;
    firm.settings.upiQrOnInvoice = true;
    firm.settings.upiId = u"asha@okbank"_s;
    const PdfProbe pdf(invoicePdf(invoice, firm));
    // codes() counts pages from 0, so this is the last page. Both codes are compared as complete
    // decoded strings, since one changed character would alter the payment or the signed data.
    const QStringList codes = pdf.codes(pdf.pageCount() - 1);
    EXPECT_TRUE(codes.contains(u"upi://pay?pa=asha%40okbank&pn=Asha%20%26%20Sons%20Traders&am=1250.50&cu=INR"
                               u"&tn=Invoice%20INV-7"_s))
        << codes.join(u'\n').toStdString();
    EXPECT_TRUE(codes.contains(u"eyJhbGciOiJSUzI1NiJ9.signed"_s)) << codes.join(u'\n').toStdString();
    EXPECT_EQ(missingInOrder(
                  pdf.text(),
                  {u"Scan to pay ₹ 1,250.50"_s, u"E-invoice QR"_s, u"IRN: a1b2c3"_s, u"Ack no.: 112233"_s}),
              QString());
}

TEST(InvoicePdfCodes, NoUpiCodeWithoutBalanceOrOnACreditNote)
{
    Firm firm = test::printFirm();
    firm.settings.upiQrOnInvoice = true;
    firm.settings.upiId = u"asha@okbank"_s;
    Invoice paid = test::printSale();
    paid.balance = 0;
    Invoice credit = test::printSale();
    // The balance is left as the fixture set it, so here the document type alone has to keep the
    // code away.
    credit.type = u"credit_note"_s;
    // Has an IRN but neither signed QR data nor an acknowledgement number: the IRN text must still
    // print, without a code and without an empty "Ack no." label.
    Invoice irnOnly = test::printSale();
    irnOnly.balance = 0;
    irnOnly.einvoiceStatus = u"generated"_s;
    irnOnly.irn = u"a1b2c3"_s;
    for (const Invoice &inv : {paid, credit}) {
        const PdfProbe pdf(invoicePdf(inv, firm));
        EXPECT_TRUE(pdf.codes(0).isEmpty()) << inv.type.toStdString();
        EXPECT_FALSE(pdf.text().contains(u"Scan to pay"_s));
    }
    const PdfProbe pdf(invoicePdf(irnOnly, firm));
    EXPECT_TRUE(pdf.codes(0).isEmpty());
    EXPECT_TRUE(pdf.text().contains(u"IRN: a1b2c3"_s));
    EXPECT_FALSE(pdf.text().contains(u"Ack no."_s));
}

// --- styles: the accent's place on the page

int accentPixels(const QImage &image, const QColor &accent, int fromY, int toY)
{
    int n = 0;
    for (int y = std::max(0, fromY); y < std::min(image.height(), toY); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - accent.red()) < 12 && std::abs(c.green() - accent.green()) < 12
                && std::abs(c.blue() - accent.blue()) < 12)
                ++n;
        }
    }
    return n;
}

TEST(InvoiceStyles, AccentInModernBandAndMinimalRuleNeverInClassic)
{
    const QColor accent(0x00, 0xA8, 0x3C);
    Invoice invoice = test::printSale();
    const Firm firm = test::printFirm();
    QMap<QString, int> top;
    QMap<QString, int> titleText;
    for (const QString &style : {u"classic"_s, u"modern"_s, u"minimal"_s, u"dark"_s}) {
        PrintOptions options;
        options.style = style;
        options.accent = accent;
        const PdfProbe pdf(invoicePdf(invoice, firm, options));
        const QImage page = pdf.render(0, 1);
        // Only the top 160 pixel rows, where the modern band and the minimal rule are expected.
        top[style] = accentPixels(page, accent, 0, 160);
        // Covers the whole page and not just the title, so the zero asked of classic below means
        // that the accent appears nowhere.
        titleText[style] = accentPixels(page, accent, 0, page.height());
        const QString text = pdf.text();
        // The match is case sensitive: classic keeps the title as "Invoice", while the other looks
        // set it in capitals.
        EXPECT_TRUE(text.contains(style == u"classic"_s ? u"Invoice"_s : u"INVOICE"_s))
            << style.toStdString();
    }
    EXPECT_EQ(titleText[u"classic"_s], 0);
    EXPECT_GT(top[u"modern"_s], 20000); // the band fills the top
    EXPECT_GT(top[u"minimal"_s], 400); // the rule under the header
    EXPECT_LT(top[u"minimal"_s], top[u"modern"_s]);
    EXPECT_EQ(top[u"dark"_s], top[u"minimal"_s]); // any other name is the minimal look
}

TEST(InvoicePictures, UndecodablePicturesAreLeftOut)
{
    Invoice invoice = test::printSale();
    invoice.lines[0].imageFileId = u"f-pic"_s;
    PrintOptions good;
    // Three pure colours, one for each picture, let the pixel counts tell logo, signature and item
    // picture apart.
    good.logo = test::pngOf(Qt::red);
    good.signature = test::pngOf(Qt::blue);
    good.itemPictures.insert(u"f-pic"_s, test::pngOf(Qt::green));
    PrintOptions bad;
    bad.logo = QByteArray("not a picture");
    bad.signature = QByteArray("nope");
    bad.itemPictures.insert(u"f-pic"_s, QByteArray("nope"));
    const QImage withPictures = PdfProbe(invoicePdf(invoice, test::printFirm(), good)).render(0, 1);
    const QImage without = PdfProbe(invoicePdf(invoice, test::printFirm(), bad)).render(0, 1);
    // These counts show that the colours can be detected at all; without them the zeros for the
    // broken pictures would prove nothing. The logo is looked for near the top only, the other two
    // over the full height.
    EXPECT_GT(accentPixels(withPictures, Qt::red, 0, 300), 300);
    EXPECT_GT(accentPixels(withPictures, Qt::green, 0, 842), 300);
    EXPECT_GT(accentPixels(withPictures, Qt::blue, 0, 842), 300);
    EXPECT_EQ(accentPixels(without, Qt::red, 0, 842), 0);
    EXPECT_EQ(accentPixels(without, Qt::green, 0, 842), 0);
    EXPECT_EQ(accentPixels(without, Qt::blue, 0, 842), 0);
}

// --- accent colour and offered names

TEST(AccentColour, OnlyHashAndSixHexDigits)
{
    const QColor fallback(30, 94, 255);
    EXPECT_EQ(hexColor(u"#00A83C"_s), QColor(0x00, 0xA8, 0x3C));
    EXPECT_EQ(hexColor(u"#00a83c"_s), QColor(0x00, 0xA8, 0x3C));
    EXPECT_EQ(hexColor(u"00A83C#"_s), QColor(0x00, 0xA8, 0x3C)); // the one "#" may stand anywhere
    // Several of these would get past a simpler check. "+0A83C" and "0x0A83" are six characters
    // long, and Qt's base 16 number parsing accepts a sign or a 0x prefix, while "##00A83" has the
    // right total length. Each must give the fallback colour.
    for (const QString &bad : {u"00A83C"_s, u"#0A3"_s, u"#00A83G"_s, u"#+0A83C"_s, u"#0x0A83"_s, u"#-1"_s,
                               u"##00A83"_s, u""_s, u"#00A83C "_s})
        EXPECT_EQ(hexColor(bad), fallback) << bad.toStdString();
}

TEST(OfferedFileNames, NumbersNeverEscapeTheFolder)
{
    using print::offeredFileName;
    EXPECT_EQ(offeredFileName(u"sale-INV-7"_s, u".pdf"_s, u"sale"_s), u"sale-INV-7.pdf"_s);
    EXPECT_EQ(offeredFileName(u"sale-B/7:1"_s, u".pdf"_s, u"sale"_s), u"sale-B_7_1.pdf"_s);
    // Only the slashes are replaced and the dots stay: "/../../x" becomes "_.._.._x". With no
    // separator left, the dots are just part of one file name.
    EXPECT_EQ(offeredFileName(u"sale-/../../x"_s, u"-receipt.pdf"_s, u"sale"_s),
              u"sale-_.._.._x-receipt.pdf"_s);
    // CON is a reserved device name on Windows, even with an extension, so the underscore turns it
    // into an ordinary name.
    EXPECT_EQ(offeredFileName(u"CON"_s, u".pdf"_s, u"report"_s), u"_CON.pdf"_s);
    // A name made only of dots leaves nothing usable, so the third argument takes its place; the
    // empty suffix then adds nothing.
    EXPECT_EQ(offeredFileName(u"..."_s, u""_s, u"sale"_s), u"sale"_s);
}

} // namespace
} // namespace orvane

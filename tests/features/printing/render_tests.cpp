/*
 * Runs the render functions from stored record to finished PDF or printer bytes, with real
 * repositories talking to a fake service. The fixture holds the firm, sale and party as JSON. A
 * test edits that JSON, calls serve() to register the answers, may then replace single answers
 * with failures, and runs the render task. It checks the printed text and file name, and often
 * which paths were requested, so that a layout fetches no more than it prints.
 */
#include "data/repositories/accounting_repository.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "features/printing/pdf/print_render.h"
#include "features/printing/thermal/receipt_render.h"
#include "pdf_probe.h"
#include "printing_fixtures.h"
#include "repository_harness.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// The repositories of a printout over the loopback service, with a firm, a sale and the files it names.
class RenderTest : public ::testing::Test
{
protected:
    RenderTest()
    {
        h.signIn();
        // The party fields listed here decide what may print: Route and Zone are marked for print,
        // Note is not. The party below carries values for these and for one field the firm does
        // not define.
        firm = QJsonObject {
            {u"id"_s, u"firm-1"_s},
            {u"name"_s, u"Asha Traders"_s},
            {u"booksStartDate"_s, u"2026-04-01"_s},
            {u"logoFileId"_s, u"f-logo"_s},
            {u"signatureFileId"_s, u"f-sign"_s},
            {u"settings"_s,
             QJsonObject {{u"itemImagesOnInvoice"_s, true},
                          {u"partyFields"_s,
                           QJsonArray {QJsonObject {{u"name"_s, u"Route"_s}, {u"showInPrint"_s, true}},
                                       QJsonObject {{u"name"_s, u"Zone"_s}, {u"showInPrint"_s, true}},
                                       QJsonObject {{u"name"_s, u"Note"_s}, {u"showInPrint"_s, false}}}}}}};
        // Used for both lines of the sale, so they name the same picture and a render should fetch
        // it once. Their amounts make up the sale's total of 200.
        const QJsonObject line {{u"name"_s, u"Green tea"_s},
                                {u"quantity"_s, 2},
                                {u"price"_s, 50},
                                {u"amount"_s, 100},
                                {u"discountPct"_s, 0},
                                {u"discountAmount"_s, 0},
                                {u"imageFileId"_s, u"f-pic"_s}};
        sale = QJsonObject {{u"id"_s, u"inv-7"_s},
                            {u"type"_s, u"sale"_s},
                            {u"number"_s, u"B/7:1"_s},
                            {u"invoiceDate"_s, u"2026-04-03"_s},
                            {u"partyId"_s, u"p-1"_s},
                            {u"partyName"_s, u"Sharma Stores"_s},
                            {u"total"_s, 200},
                            {u"balance"_s, 200},
                            {u"isCash"_s, false},
                            {u"received"_s, 0},
                            {u"paymentMode"_s, u"cash"_s},
                            {u"subtotal"_s, 200},
                            {u"roundOff"_s, 0},
                            {u"lines"_s, QJsonArray {line, line}}};
        // Only Zone should reach the paper. Note is not marked for print, Route holds nothing but
        // spaces, and Other is unknown to the firm.
        party = QJsonObject {{u"id"_s, u"p-1"_s},
                             {u"name"_s, u"Sharma Stores"_s},
                             {u"gstType"_s, u"regular"_s},
                             {u"openingBalance"_s, 0},
                             {u"openingBalanceDate"_s, u"2026-04-01"_s},
                             {u"balance"_s, 0},
                             {u"additionalFields"_s,
                              QJsonArray {QJsonObject {{u"name"_s, u"Zone"_s}, {u"value"_s, u"West"_s}},
                                          QJsonObject {{u"name"_s, u"Note"_s}, {u"value"_s, u"slow payer"_s}},
                                          QJsonObject {{u"name"_s, u"Route"_s}, {u"value"_s, u"   "_s}},
                                          QJsonObject {{u"name"_s, u"Other"_s}, {u"value"_s, u"x"_s}}}}};
    }

    // Registers the good answers from the JSON as it stands at the call, so edit `firm`, `sale` or
    // `party` first. Answers meant to fail must be registered afterwards, as the later one for a
    // path takes its place. Calling it again puts the good answers back.
    void serve()
    {
        h.service.on("GET", u"/firm"_s, FakeAnswer::json(firm));
        h.service.on("GET", u"/invoices/inv-7"_s, FakeAnswer::json(sale));
        h.service.on("GET", u"/parties/p-1"_s, FakeAnswer::json(party));
        h.service.on(
            "GET", u"/currencies"_s,
            FakeAnswer::json(QJsonArray {QJsonObject {
                {u"id"_s, u"c1"_s}, {u"code"_s, u"USD"_s}, {u"symbol"_s, u"$"_s}, {u"rate"_s, 83}}}));
        // The first pair spells out its type so that the two braced ones after it can be read as
        // the same type. Each file gets its own colour.
        for (const auto &[id, color] : {std::pair {u"f-logo"_s, QColor(Qt::red)},
                                        {u"f-sign"_s, QColor(Qt::blue)},
                                        {u"f-pic"_s, QColor(Qt::green)}}) {
            h.service.on("GET", u"/files/"_s + id,
                         FakeAnswer::json(
                             QJsonObject {{u"id"_s, id},
                                          {u"name"_s, u"p.png"_s},
                                          {u"mimeType"_s, u"image/png"_s},
                                          {u"dataBase64"_s, QString::fromLatin1(pngOf(color).toBase64())}}));
        }
    }

    // Paths come in the order the service received them. Tests sort them before comparing, so the
    // order of the fetches is left free but a repeated or extra request still shows up.
    QStringList paths() const
    {
        QStringList out;
        for (const FakeRequest &r : h.service.requests())
            out << r.path;
        return out;
    }

    // Hands out pointers to the fixture's own repositories, so the task must finish before the
    // test ends.
    PrintSources sources() { return {&invoices, &firmRepo, &files, &parties, &accounting, &payments}; }

    // Must stay ahead of the repositories: members are built in the order they are declared, and
    // each repository takes its api, and mostly its bus, from here.
    Harness h;
    InvoicesRepository invoices {h.api, h.bus};
    FirmRepository firmRepo {h.api, h.bus};
    FilesRepository files {h.api};
    PartiesRepository parties {h.api, h.bus};
    AccountingRepository accounting {h.api, h.bus};
    PaymentsRepository payments {h.api, h.bus};
    QJsonObject firm;
    QJsonObject sale;
    QJsonObject party;
};

TEST_F(RenderTest, A4FetchesWhatItPrintsOnceAndNamesTheFileSafely)
{
    serve();
    const RenderedPdf pdf = runTask(renderInvoice(sources(), u"inv-7"_s, u"modern"_s));
    // The slash and the colon cannot stand in a file name on every platform, so each becomes an
    // underscore and "B/7:1" turns into "B_7_1".
    EXPECT_EQ(pdf.fileName, u"sale-B_7_1.pdf"_s);
    QStringList asked = paths();
    asked.sort();
    // The whole list is compared, so it also shows that the shared picture is asked for once and
    // that a rupee sale does not ask for the currencies.
    EXPECT_EQ(asked,
              (QStringList {u"/files/f-logo"_s, u"/files/f-pic"_s, u"/files/f-sign"_s, u"/firm"_s,
                            u"/invoices/inv-7"_s, u"/parties/p-1"_s}));
    const PdfProbe probe(pdf.bytes);
    EXPECT_EQ(probe.title(), u"Sale B/7:1"_s); // the title keeps the number as typed
    const QString text = probe.text();
    EXPECT_TRUE(text.contains(u"TAX INVOICE"_s) || text.contains(u"INVOICE"_s));
    EXPECT_TRUE(text.contains(u"Zone: West"_s)) << text.toStdString();
    // One text for each reason to hide a field: not marked for print, blank value, not defined by
    // the firm.
    for (const QString &hidden : {u"slow payer"_s, u"Route:"_s, u"Other:"_s})
        EXPECT_FALSE(text.contains(hidden)) << hidden.toStdString();
}

TEST_F(RenderTest, ThermalFetchesOnlyTheLogo)
{
    // Without a number the file name falls back to the word "receipt".
    sale.insert(u"number"_s, u""_s);
    serve();
    const RenderedPdf pdf = runTask(renderInvoice(sources(), u"inv-7"_s, u"thermal"_s));
    EXPECT_EQ(pdf.fileName, u"sale-receipt.pdf"_s);
    QStringList asked = paths();
    asked.sort();
    // The roll prints no signature, item pictures or extra party fields, so those files and the
    // party must not be requested.
    EXPECT_EQ(asked, (QStringList {u"/files/f-logo"_s, u"/firm"_s, u"/invoices/inv-7"_s}));
    // The firm sets no roll width, and the default must come out as 80 mm, which is 226.77 points.
    EXPECT_NEAR(PdfProbe(pdf.bytes).pageSize(0).width(), 226.77, 0.01);
}

TEST_F(RenderTest, MissingExtrasLeaveTheDocumentWhole)
{
    // The service lists only USD, so EUR has no symbol to print. 200 rupees at 90 come to EUR
    // 2.22.
    sale.insert(u"currencyCode"_s, u"EUR"_s);
    sale.insert(u"exchangeRate"_s, 90);
    serve();
    // These replace answers from serve() and so have to come after it. The party, a picture and
    // the signature are extras, and losing them must not stop the render.
    h.service.on("GET", u"/parties/p-1"_s, FakeAnswer::error(500, u"Party store down"_s));
    h.service.on("GET", u"/files/f-pic"_s, FakeAnswer::bare(404));
    h.service.on("GET", u"/files/f-sign"_s, FakeAnswer::bare(404));
    const RenderedPdf pdf = runTask(renderInvoice(sources(), u"inv-7"_s, u"classic"_s));
    const QString text = PdfProbe(pdf.bytes).text();
    EXPECT_TRUE(text.contains(u"EUR 2.22"_s)) << text.toStdString(); // no symbol known: the code
    EXPECT_FALSE(text.contains(u"Zone"_s));
    // The failed fetch counts as well: the second line must not ask again for a picture that was
    // not found.
    EXPECT_EQ(h.service.requestsTo("GET", u"/files/f-pic"_s).size(), 1); // two lines, one fetch
}

// The firm's invoice terms are the sale side's: a purchase bill, purchase order or debit note prints none, on
// A4, on the roll and on the receipt printer.
TEST_F(RenderTest, OnlyTheSaleSidePrintsTheFirmsTerms)
{
    const QString terms = u"Goods once sold are not taken back."_s;
    // toObject() returns a copy, so the changed settings have to be put back into the firm.
    QJsonObject settings = firm.value(u"settings"_s).toObject();
    settings.insert(u"invoiceTerms"_s, terms);
    firm.insert(u"settings"_s, settings);
    const struct
    {
        const char *type;
        bool printed;
    } cases[] = {{"sale", true},      {"estimate", true},        {"credit_note", true},
                 {"purchase", false}, {"purchase_order", false}, {"debit_note", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        sale.insert(u"type"_s, QString::fromLatin1(c.type));
        // Needed in each round, because the sale's type has just changed and the service must
        // answer with the new JSON.
        serve();
        for (const QString &layout : {u"classic"_s, u"thermal"_s}) {
            const QString text = PdfProbe(runTask(renderInvoice(sources(), u"inv-7"_s, layout)).bytes).text();
            // The terms may wrap on the narrow roll. simplified() turns line breaks into single
            // spaces, so the sentence is found either way.
            EXPECT_EQ(text.simplified().contains(terms), c.printed) << layout.toStdString();
            // The heading belongs to the A4 layout. On the roll the terms print without it, even
            // for a sale.
            EXPECT_EQ(text.contains(u"Terms and Conditions"_s), c.printed && layout == u"classic"_s);
        }
        // These are raw printer bytes, searched without folding line breaks, so the terms have to
        // be short enough to stay on one printed line.
        const QByteArray receipt = runTask(renderReceiptBytes(sources(), u"inv-7"_s, PrinterPrefs {}));
        EXPECT_EQ(receipt.contains(terms.toLatin1()), c.printed) << "receipt printer";
    }
}

TEST_F(RenderTest, FailedInvoiceOrFirmFailsWithItsOwnMessage)
{
    serve();
    h.service.on("GET", u"/invoices/inv-7"_s, FakeAnswer::error(404, u"Invoice not found"_s));
    try {
        runTask(renderInvoice(sources(), u"inv-7"_s, u"classic"_s));
        // Reached only if no exception came, which would otherwise let the test pass unnoticed.
        ADD_FAILURE() << "rendered";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.message(), u"Invoice not found"_s);
    }
    // Brings the good invoice back, so that the firm is the only thing failing in the second half.
    serve();
    h.service.on("GET", u"/firm"_s, FakeAnswer::error(500, u"Firm store down"_s));
    try {
        runTask(renderInvoice(sources(), u"inv-7"_s, u"classic"_s));
        ADD_FAILURE() << "rendered";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.message(), u"Firm store down"_s);
    }
}

TEST_F(RenderTest, PaymentReceiptNamesTheFileAfterTheKind)
{
    serve();
    // Type "out" is what turns both the file name into "payment-out" and the title into a voucher.
    h.service.on("GET", u"/payments/pay-7"_s,
                 FakeAnswer::json(QJsonObject {{u"id"_s, u"pay-7"_s},
                                               {u"type"_s, u"out"_s},
                                               {u"number"_s, u"7"_s},
                                               {u"partyName"_s, u"Sharma Stores"_s},
                                               {u"amount"_s, 1500},
                                               {u"partyId"_s, u"p-1"_s},
                                               {u"paymentMode"_s, u"cash"_s},
                                               {u"paymentDate"_s, u"2026-04-05"_s}}));
    const RenderedPdf pdf = runTask(renderPaymentReceipt(sources(), u"pay-7"_s));
    EXPECT_EQ(pdf.fileName, u"payment-out-7.pdf"_s);
    EXPECT_TRUE(PdfProbe(pdf.bytes).text().contains(u"Payment Voucher"_s));
    QStringList asked = paths();
    asked.sort();
    // The payment names a party and the firm has a logo, yet neither is fetched: this printout
    // needs only the signature.
    EXPECT_EQ(asked, (QStringList {u"/files/f-sign"_s, u"/firm"_s, u"/payments/pay-7"_s}));
}

} // namespace
} // namespace orvane::test

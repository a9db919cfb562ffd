#include "core/api_client.h"
#include "core/routing/router.h"
#include "data/models/invoice_kind.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "data/repositories/reports_repository.h"
#include "features/printing/direct_print_button.h"
#include "features/printing/pdf/print_render.h"
#include "features/printing/pdf_preview_screen.h"
#include "features/printing/printer_choice_dialog.h"
#include "features/printing/printing_pages.h"
#include "main/startup/app_services.h"
#include "main/startup/orvane_app.h"
#include "pdf_probe.h"
#include "service/local_service.h"
#include "session/auth_bloc.h"
#include "shared/file_dialogs.h"
#include "shared/report_cell.h"
#include "shared/report_pdf.h"
#include "shared/table_export.h"
#include "support/fake_receipt_printer.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane {
namespace {

const int kServerWait = test::waitBound();

class SavingDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &suggested, QWidget *, Picked picked) override
    {
        suggestedNames << suggested;
        picked(folder + u"/"_s + suggested);
    }
    QString folder;
    QStringList suggestedNames;
};

// The local service in this process, the program's services signed in as the demo owner, and the
// repositories a printout reads.
class PrintingEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        devserver::SeedOptions options;
        options.demoPassword = u"demo-password-1"_s;
        options.masterPassword = u"master-password-1"_s;
        options.printSamples = true;
        service = std::make_unique<devserver::LocalService>(dir.filePath(u"service.sqlite"_s), options);
        ASSERT_NE(service->start(), 0);
        services = std::make_unique<AppServices>(
            std::make_unique<test::MemoryPrefsStore>(), std::make_unique<test::MemorySecureStore>(),
            QUrl(service->baseUrl()), ApiClient::Timeouts {2000ms, std::chrono::milliseconds(kServerWait)});
        services->start();
        const AppUser user = test::runTask(
            services->authRepository().login(service->seedReport().ownerEmail, u"demo-password-1"_s),
            kServerWait);
        services->session()->add(AuthSignedIn {user});
        ASSERT_TRUE(test::waitUntil([&] { return services->session()->state().currentUser() != nullptr; }));
        invoices = std::make_unique<InvoicesRepository>(services->client(), services->bus());
        firm = std::make_unique<FirmRepository>(services->client(), services->bus());
        files = std::make_unique<FilesRepository>(services->client());
        parties = std::make_unique<PartiesRepository>(services->client(), services->bus());
        accounting = std::make_unique<AccountingRepository>(services->client(), services->bus());
        payments = std::make_unique<PaymentsRepository>(services->client(), services->bus());
        dialogs.folder = dir.path();
    }

    void TearDown() override
    {
        app.reset();
        services.reset();
        service->stop();
    }

    // Goes to `location` and waits for the preview the router shows there to finish rendering.
    PdfPreviewScreen *previewAt(const QString &location)
    {
        app->go(location);
        PdfPreviewScreen *page = nullptr;
        const bool shown = test::waitUntil(
            [&] {
                page = qobject_cast<PdfPreviewScreen *>(app->currentPage());
                return app->router().currentLocation() == location && page
                    && page->cubit().state().status != LoadStatus::loading;
            },
            kServerWait);
        return shown ? page : nullptr;
    }

    PrintSources sources()
    {
        return {invoices.get(), firm.get(), files.get(), parties.get(), accounting.get(), payments.get()};
    }

    QTemporaryDir dir;
    std::unique_ptr<devserver::LocalService> service;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<OrvaneApp> app;
    std::unique_ptr<InvoicesRepository> invoices;
    std::unique_ptr<FirmRepository> firm;
    std::unique_ptr<FilesRepository> files;
    std::unique_ptr<PartiesRepository> parties;
    std::unique_ptr<AccountingRepository> accounting;
    std::unique_ptr<PaymentsRepository> payments;
    SavingDialogs dialogs;
};

TEST_F(PrintingEndToEnd, SavedSaleRendersInEveryLayoutPrintsAndSaves)
{
    const QJsonObject line {{u"name"_s, u"Basmati Rice 5 kg"_s},
                            {u"quantity"_s, 2},
                            {u"unit"_s, u"BAG"_s},
                            {u"price"_s, 650},
                            {u"discountPct"_s, 0},
                            {u"discountAmount"_s, 0},
                            {u"gstRate"_s, 5},
                            {u"hsnCode"_s, u"1006"_s},
                            {u"taxableValue"_s, 1300},
                            {u"cgst"_s, 32.5},
                            {u"sgst"_s, 32.5},
                            {u"amount"_s, 1365}};
    const Invoice saved = test::runTask(invoices->save(std::nullopt,
                                                       QJsonObject {{u"type"_s, u"sale"_s},
                                                                    {u"number"_s, u"E2E/7:1"_s},
                                                                    {u"invoiceDate"_s, u"2026-04-03"_s},
                                                                    {u"partyName"_s, u"Walk-in"_s},
                                                                    {u"lines"_s, QJsonArray {line}},
                                                                    {u"subtotal"_s, 1300},
                                                                    {u"taxableAmount"_s, 1300},
                                                                    {u"cgst"_s, 32.5},
                                                                    {u"sgst"_s, 32.5},
                                                                    {u"total"_s, 1365},
                                                                    {u"balance"_s, 1365}}),
                                        kServerWait);
    ASSERT_FALSE(saved.id.isEmpty());

    Router router({Route {u"/sale-invoices"_s, u"/sale-invoices"_s},
                   Route {u"/sale-invoices/:id/preview"_s, u"/sale-invoices/:id/preview"_s}},
                  [](const RouteMatch &) { return std::nullopt; });
    PdfPreviewScreen page(
        invoicePreviewSpec(InvoiceKind::of(u"sale"_s), saved.id, std::nullopt, u"classic"_s, sources()),
        router, dialogs);
    page.resize(1000, 700);
    page.show();
    const QStringList expected {u"sale-E2E_7_1.pdf"_s, u"sale-E2E_7_1.pdf"_s, u"sale-E2E_7_1.pdf"_s,
                                u"sale-E2E_7_1-receipt.pdf"_s};
    for (int i = 0; i < 4; ++i) {
        page.layoutMenu()->setCurrentIndex(i);
        Q_EMIT page.layoutMenu()->activated(i);
        ASSERT_TRUE(
            test::waitUntil([&] { return page.cubit().state().status != LoadStatus::loading; }, kServerWait));
        ASSERT_EQ(page.cubit().state().status, LoadStatus::success)
            << page.cubit().state().error->toStdString();
        EXPECT_EQ(page.cubit().state().fileName, expected.at(i));
        EXPECT_EQ(page.document()->pageCount(), 1);
        const QString text = test::PdfProbe(*page.cubit().state().bytes).text();
        EXPECT_TRUE(text.contains(u"Basmati Rice 5 kg"_s)) << i;
        EXPECT_TRUE(text.contains(u"Tax Invoice"_s) || text.contains(u"TAX INVOICE"_s)) << text.toStdString();
    }

    // Save writes the offered, safe name.
    page.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(dir.filePath(u"sale-E2E_7_1-receipt.pdf"_s)); }));
    EXPECT_EQ(dialogs.suggestedNames, (QStringList {u"sale-E2E_7_1-receipt.pdf"_s}));

    // Print: the dialog's printer writes the pages to a PDF file.
    page.printButton()->click();
    auto *print = page.findChild<QPrintDialog *>();
    ASSERT_NE(print, nullptr);
    const QString printed = dir.filePath(u"printed.pdf"_s);
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(printed);
    print->done(QDialog::Accepted);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(printed) && QFileInfo(printed).size() > 0; }));
    QFile out(printed);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const test::PdfProbe printedPdf(out.readAll());
    EXPECT_EQ(printedPdf.pageCount(), 1);
    EXPECT_NEAR(printedPdf.pageSize(0).width(), 226.77, 1.0); // the receipt roll's own paper
}

TEST_F(PrintingEndToEnd, BuyersGstinAndWholeAddressPrintAndTheGstSummaryPrintsAndExports)
{
    const Party buyer = test::runTask(parties->save(std::nullopt,
                                                    QJsonObject {{u"name"_s, u"Cauvery Retail"_s},
                                                                 {u"gstin"_s, u"29AAHCC7777K1Z3"_s},
                                                                 {u"gstType"_s, u"regular"_s},
                                                                 {u"stateCode"_s, u"29"_s},
                                                                 {u"billingAddress"_s, u"21 MG Road"_s},
                                                                 {u"city"_s, u"Bengaluru"_s},
                                                                 {u"pincode"_s, u"560001"_s}}),
                                      kServerWait);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The editor sends the party and its street, not its GSTIN, state or city.
    const Invoice saved =
        test::runTask(invoices->save(std::nullopt,
                                     QJsonObject {{u"type"_s, u"sale"_s},
                                                  {u"number"_s, u"B2B-1"_s},
                                                  {u"invoiceDate"_s, today},
                                                  {u"partyId"_s, buyer.id},
                                                  {u"billingAddress"_s, u"21 MG Road"_s},
                                                  {u"lines"_s,
                                                   QJsonArray {QJsonObject {{u"name"_s, u"Steel almirah"_s},
                                                                            {u"quantity"_s, 1},
                                                                            {u"unit"_s, u"PCS"_s},
                                                                            {u"price"_s, 10000},
                                                                            {u"gstRate"_s, 18},
                                                                            {u"hsnCode"_s, u"9403"_s}}}}}),
                      kServerWait);
    const RenderedPdf printed = test::runTask(renderInvoice(sources(), saved.id, u"classic"_s), kServerWait);
    const QString text = test::PdfProbe(printed.bytes).text();
    EXPECT_EQ(test::missingInOrder(text,
                                   {u"Bill To"_s, u"Cauvery Retail"_s, u"21 MG Road, Bengaluru - 560001"_s,
                                    u"GSTIN: 29AAHCC7777K1Z3"_s, u"Place of supply"_s, u"29-Karnataka"_s,
                                    u"IGST"_s, u"₹ 1,800.00"_s}),
              QString())
        << text.toStdString();

    ReportsRepository reports(services->client());
    const ReportData gstr1 = test::runTask(reports.run(u"gstr1-summary"_s, today, today), kServerWait);
    const QString report = test::PdfProbe(buildReportPdf(gstr1, u"Demo Traders"_s)).text();
    EXPECT_EQ(
        test::missingInOrder(
            report, {u"GSTR-1 Summary"_s, u"B2B"_s, u"29AAHCC7777K1Z3"_s, u"₹ 10,000.00"_s, u"₹ 1,800.00"_s}),
        QString())
        << report.toStdString();
    EXPECT_TRUE(buildXlsx(reportTable(gstr1)).startsWith("PK"));
}

// The seeded two-line sale, with its logo, signature, item photograph, terms and payment code, is one page
// in every A4 style.
TEST_F(PrintingEndToEnd, TheSeededTwoLineSaleFitsOnePage)
{
    const QList<InvoiceSummary> sales =
        test::runTask(invoices->list(u"sale"_s, std::nullopt, std::nullopt), kServerWait);
    QString id;
    for (const InvoiceSummary &s : sales)
        id = s.number == u"INV-1"_s ? s.id : id;
    ASSERT_FALSE(id.isEmpty());
    for (const QString &style : {u"classic"_s, u"modern"_s, u"minimal"_s}) {
        const RenderedPdf printed = test::runTask(renderInvoice(sources(), id, style), kServerWait);
        const test::PdfProbe pdf(printed.bytes);
        EXPECT_EQ(pdf.pageCount(), 1) << style.toStdString() << "\n" << pdf.text().toStdString();
        EXPECT_TRUE(pdf.text(pdf.pageCount()).contains(u"Authorized Signatory"_s)) << style.toStdString();
    }
}

TEST_F(PrintingEndToEnd, LogoSignatureAndItemPictureStayRenderAfterRender)
{
    const QList<InvoiceSummary> sales =
        test::runTask(invoices->list(u"sale"_s, std::nullopt, std::nullopt), kServerWait);
    QStringList ids {QString(), QString()}; // INV-1 (with the tea's photograph), INV-3 (e-invoiced)
    for (const InvoiceSummary &s : sales) {
        if (s.number == u"INV-1"_s)
            ids[0] = s.id;
        if (s.number == u"INV-3"_s)
            ids[1] = s.id;
    }
    ASSERT_FALSE(ids[0].isEmpty() || ids[1].isEmpty());
    Router router({Route {u"/sale-invoices"_s, u"/sale-invoices"_s},
                   Route {u"/sale-invoices/:id/preview"_s, u"/sale-invoices/:id/preview"_s}},
                  [](const RouteMatch &) { return std::nullopt; });
    // Twenty renders in a row, as a user gives them: another layout, then another invoice.
    for (int round = 0; round < 10; ++round) {
        PdfPreviewScreen page(invoicePreviewSpec(InvoiceKind::of(u"sale"_s), ids.at(round % 2), std::nullopt,
                                                 u"classic"_s, sources()),
                              router, dialogs);
        page.resize(1000, 700);
        page.show();
        for (int layout : {round % 3, (round + 1) % 3}) {
            page.layoutMenu()->setCurrentIndex(layout);
            Q_EMIT page.layoutMenu()->activated(layout);
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    return page.cubit().state().status != LoadStatus::loading
                        && page.cubit().state().layout == page.layoutMenu()->itemData(layout).toString();
                },
                kServerWait));
            ASSERT_EQ(page.cubit().state().status, LoadStatus::success)
                << page.cubit().state().error->toStdString();
            const test::PdfProbe pdf(*page.cubit().state().bytes);
            // The logo and the signature, and on INV-1 the tea's photograph.
            EXPECT_EQ(pdf.pictureCount(), round % 2 == 0 ? 3 : 2)
                << "round " << round << " layout " << layout;
            // The signature closes the last page with the terms and codes; a page before it is not left
            // half empty.
            QString last = pdf.text(pdf.pageCount());
            EXPECT_TRUE(last.contains(u"Authorized Signatory"_s)) << last.toStdString();
            EXPECT_TRUE(last.contains(u"Goods once sold"_s)) << last.toStdString();
            for (int p = 0; p + 1 < pdf.pageCount(); ++p)
                EXPECT_GT(pdf.inkBottom(p), 0.6 * pdf.pageSize(p).height())
                    << "round " << round << " page " << p + 1;
        }
    }
}

TEST_F(PrintingEndToEnd, SeededDocumentsAndPaymentRenderThroughTheRoutes)
{
    app = std::make_unique<OrvaneApp>(*services);
    app->resize(1280, 720);
    app->show();
    const QList<InvoiceSummary> sales =
        test::runTask(invoices->list(u"sale"_s, std::nullopt, std::nullopt), kServerWait);
    QString fxSale;
    QString einvoiced;
    for (const InvoiceSummary &s : sales) {
        if (s.number == u"INV-2"_s)
            fxSale = s.id;
        if (s.number == u"INV-3"_s)
            einvoiced = s.id;
    }
    ASSERT_FALSE(fxSale.isEmpty());
    ASSERT_FALSE(einvoiced.isEmpty());

    PdfPreviewScreen *preview = previewAt(u"/sale-invoices/"_s + einvoiced + u"/preview?layout=modern"_s);
    ASSERT_NE(preview, nullptr) << app->router().currentLocation().toStdString();
    ASSERT_EQ(preview->cubit().state().status, LoadStatus::success);
    EXPECT_EQ(preview->cubit().state().fileName, u"sale-INV-3.pdf"_s);
    const test::PdfProbe einvoice(*preview->cubit().state().bytes);
    const QStringList codes = einvoice.codes(einvoice.pageCount() - 1);
    EXPECT_TRUE(codes.contains(u"eyJhbGciOiJSUzI1NiJ9.eyJEb2NObyI6IklOVi0zIn0.c2lnbmF0dXJl"_s))
        << codes.join(u'\n').toStdString();
    EXPECT_TRUE(codes.filter(u"upi://pay?pa=demotraders%40okbank"_s).size() == 1)
        << codes.join(u'\n').toStdString();
    EXPECT_TRUE(einvoice.text().contains(u"Route: Nashik 2"_s));

    preview = previewAt(u"/sale-invoices/"_s + fxSale + u"/preview"_s);
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->cubit().state().status, LoadStatus::success);
    const QString fxText = test::PdfProbe(*preview->cubit().state().bytes).text();
    EXPECT_TRUE(fxText.contains(u"$ 100.00"_s)) << fxText.toStdString();
    EXPECT_TRUE(fxText.contains(u"Amounts are in USD. 1 USD = ₹ 83.00"_s));

    const QList<Payment> received =
        test::runTask(payments->list(u"in"_s, std::nullopt, std::nullopt), kServerWait);
    ASSERT_FALSE(received.isEmpty());
    preview = previewAt(u"/payment-in/"_s + received.first().id + u"/receipt"_s);
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->cubit().state().status, LoadStatus::success);
    EXPECT_EQ(preview->layoutMenu(), nullptr);
    EXPECT_EQ(preview->editButton(), nullptr);
    EXPECT_EQ(preview->cubit().state().fileName, u"payment-in-1.pdf"_s);
    const QString receipt = test::PdfProbe(*preview->cubit().state().bytes).text();
    EXPECT_EQ(test::missingInOrder(receipt,
                                   {u"Payment Receipt"_s, u"Received against invoices"_s, u"INV-1"_s,
                                    u"OLD-9"_s, u"On account / advance"_s, u"₹ 500.00"_s}),
              QString())
        << receipt.toStdString();
}

TEST_F(PrintingEndToEnd, ThermalPreviewSendsTheReceiptToANetworkPrinter)
{
    app = std::make_unique<OrvaneApp>(*services);
    app->resize(1200, 800);
    app->show();
    const QList<InvoiceSummary> sales =
        test::runTask(invoices->list(u"sale"_s, std::nullopt, std::nullopt), kServerWait);
    ASSERT_FALSE(sales.isEmpty());
    const InvoiceSummary sale = sales.first();
    test::FakeReceiptPrinter printer;

    PdfPreviewScreen *preview = previewAt(u"/sale-invoices/"_s + sale.id + u"/preview?layout=thermal"_s);
    ASSERT_TRUE(preview);
    ASSERT_TRUE(preview->receiptButton());
    ASSERT_TRUE(test::waitUntil([&] { return preview->receiptButton()->isVisible(); }));
    const auto choose = [&]() -> PrinterChoiceDialog * {
        QTest::mouseClick(preview->receiptButton()->button(), Qt::LeftButton);
        PrinterChoiceDialog *dialog = nullptr;
        test::waitUntil([&] { return (dialog = preview->findChild<PrinterChoiceDialog *>()) != nullptr; });
        return dialog;
    };
    PrinterChoiceDialog *dialog = choose();
    ASSERT_TRUE(dialog);
    dialog->codePage()->setCurrentIndex(1);
    Q_EMIT dialog->codePage()->activated(1);
    dialog->drawer()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        const PrinterPrefs &prefs = preview->receiptButton()->cubit().state().prefs;
        return prefs.codePage == u"cp437"_s && prefs.openDrawer;
    }));
    QTest::keyClicks(dialog->address(), printer.address());
    QTest::keyClick(dialog->address(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return preview->receiptButton()->cubit().state().attempts == 1; },
                                kServerWait));
    EXPECT_EQ(preview->receiptButton()->cubit().state().message, u"Sent to the printer"_s);
    ASSERT_TRUE(test::waitUntil([&] { return printer.closedByClient; }));
    const QByteArray &got = printer.received;
    EXPECT_TRUE(got.startsWith(QByteArray("\x1b@\x1bt\x00", 5)));
    EXPECT_TRUE(got.contains(sale.number.toLatin1()));
    EXPECT_TRUE(got.contains("TOTAL"));
    EXPECT_TRUE(got.endsWith(QByteArray("\x1d\x56\x42\x00\x1bp\x00\x19\xfa\x1bp\x01\x19\xfa", 14)));

    // The next receipt goes to the remembered address without typing it again.
    ASSERT_TRUE(test::waitUntil([&] { return preview->findChild<PrinterChoiceDialog *>() == nullptr; }));
    dialog = choose();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->address()->text(), printer.address());
    QTest::keyClick(dialog->address(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return preview->receiptButton()->cubit().state().attempts == 2; },
                                kServerWait));
    EXPECT_EQ(printer.connections, 2);
    EXPECT_EQ(preview->receiptButton()->cubit().state().status, SubmitStatus::success);
}

} // namespace
} // namespace orvane

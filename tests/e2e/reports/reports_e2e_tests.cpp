/*
 * Drives the report, dashboard and tax statement code against the running local service and checks
 * the texts shown, the cubit states and the bytes of the files written. Data goes in through a
 * repository or the API client, and the screens and cubits under test are built on that same
 * client, so a check covers the whole way to the service and back. Calls that return a task are
 * run to their end with runTask, while screens load on their own and are polled with waitUntil
 * before anything is read from them. The fixture's dialogs hand a preset path to an export, so the
 * path must be set before the export button is clicked.
 */
#include "core/api_client.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/dashboard_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/tax_statements_repository.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/stat_card.h"
#include "features/reports/report_chart.h"
#include "features/reports/report_table.h"
#include "features/reports/report_view_screen.h"
#include "features/reports/reports_area.h"
#include "features/tax/tax_statements_cubit.h"
#include "main/startup/app_services.h"
#include "session/auth_bloc.h"
#include "shared/elided_label.h"
#include "shared/file_dialogs.h"
#include "shared/notices.h"
#include "shared/period_filter_bar.h"
#include "shared/state_switcher.h"
#include "support/e2e/e2e_fixture.h"
#include "support/run_task.h"
#include "support/zip_part.h"

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Answers a save question at once and without a window: the callback runs inside saveFile, so the
// caller has its path before saveFile returns.
class SavingDialogs : public FileDialogs
{
public:
    // The callback is never called, so code that asks for a file to open gets no answer.
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &suggestedName, QWidget *, Picked picked) override
    {
        // Noted before the callback and also when no path is set, so the proposed name can be
        // checked either way.
        suggested = suggestedName;
        if (savePath)
            picked(*savePath);
    }
    // While empty, saveFile drops the question without calling back. Once set, it answers each
    // later save of the test too, until it is changed.
    std::optional<QString> savePath;
    QString suggested;
};

using test::zipPart;

// The local service with its demo company and the program's services signed in as the demo owner.
class ReportsEndToEndTest : public test::E2eFixture
{
protected:
    void SetUp() override
    {
        startSignedIn();
        // A fatal assertion inside startSignedIn only leaves that function. Without this check
        // SetUp would go on and use m_services after a failed start.
        ASSERT_FALSE(HasFatalFailure());
        m_invoices = std::make_unique<InvoicesRepository>(m_services->client(), m_services->bus());
    }

    void TearDown() override
    {
        // The repository was built on the client and bus of m_services, so it goes before the base
        // class takes down what it started.
        m_invoices.reset();
        E2eFixture::TearDown();
    }

    // A sale of today to the first party, through the repository (which announces it).
    void saveSale(double total)
    {
        const QJsonArray parties =
            test::runTask(m_services->client().get(QStringLiteral("/parties"))).toArray();
        // This too returns only from saveSale, not from the calling test. It keeps parties[0]
        // below from being read on an empty array.
        ASSERT_FALSE(parties.isEmpty());
        // One line of quantity 1 at the price `total`, with no tax given, so the sale comes to the
        // price itself: saveSale(1200) shows up in the report as ₹ 1,200.00.
        test::runTask(
            m_invoices->save(
                std::nullopt,
                QJsonObject {
                    {QStringLiteral("type"), QStringLiteral("sale")},
                    {QStringLiteral("partyId"), parties[0].toObject().value(QStringLiteral("id"))},
                    {QStringLiteral("partyName"), parties[0].toObject().value(QStringLiteral("name"))},
                    {QStringLiteral("invoiceDate"), QDate::currentDate().toString(Qt::ISODate)},
                    {QStringLiteral("lines"),
                     QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Goods")},
                                              {QStringLiteral("quantity"), 1},
                                              {QStringLiteral("price"), total}}}}}),
            kServerWait);
    }

    std::unique_ptr<InvoicesRepository> m_invoices;
    SavingDialogs m_dialogs;
};

TEST_F(ReportsEndToEndTest, OpenAReportChangeThePeriodAndExportTheWorkbook)
{
    saveSale(1200);
    ReportsRepository reports(m_services->client());
    PartiesRepository parties(m_services->client(), m_services->bus());
    CashBankRepository cashBank(m_services->client(), m_services->bus());
    ItemsRepository items(m_services->client(), m_services->bus());
    // The screen is declared after the repositories its cubit works with, so it is destroyed
    // before them. Keep that order.
    ReportViewScreen screen(
        std::make_shared<ReportCubit>(reports, parties, cashBank, QStringLiteral("sales-by-party"), &items),
        {m_dialogs, {}, [] {
             return QStringLiteral("Demo Traders");
         }});
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen.body() && screen.body()->key() == QLatin1String("result"); }, kServerWait));
    EXPECT_EQ(screen.titleLabel()->text(), QStringLiteral("Sales by Party"));
    // value(0) gives an empty string when there is no summary, so a missing one fails the check
    // instead of reading past the list.
    EXPECT_EQ(screen.summaryTexts().value(0), QStringLiteral("Total Sales: ₹ 1,200.00"));

    // The financial year holds this month's sale too.
    screen.cubit().rangeChanged(PeriodRange::of(Period::thisYear));
    // Both conditions are needed: the status may still be the success of the first load, and the
    // new period alone does not tell that its rows have arrived.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return screen.cubit().state().status == LoadStatus::success
                && screen.cubit().state().range.period == Period::thisYear;
        },
        kServerWait));
    ASSERT_TRUE(screen.cubit().state().data);
    EXPECT_EQ(screen.cubit().state().data->rows.size(), 2); // the party and the total

    const QString path = m_dir.filePath(QStringLiteral("export.xlsx"));
    m_dialogs.savePath = path;
    // The name and the notice are checked right after the click with no wait, which relies on the
    // export being finished within the click.
    screen.exportButton()->click();
    EXPECT_EQ(m_dialogs.suggested, QStringLiteral("sales-by-party.xlsx"));
    EXPECT_EQ(currentNoticeText(&screen), QStringLiteral("Exported export.xlsx")); // the file written
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray workbook = file.readAll();
    // The cells as written: shared or inline strings, and the numbers in the sheet.
    const QByteArray strings =
        zipPart(workbook, "xl/sharedStrings.xml") + zipPart(workbook, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(strings.contains("Sharma General Store")) << strings.constData();
    EXPECT_TRUE(strings.contains("Party Name"));
    // The money as the server sent it, a number of a fraction type: with its point zero.
    EXPECT_TRUE(zipPart(workbook, "xl/worksheets/sheet1.xml").contains("<v>1200.0</v>"));
}

TEST_F(ReportsEndToEndTest, ASavedInvoiceReloadsTheOpenDashboardInPlace)
{
    DashboardRepository dashboard(m_services->client());
    DashboardScreen screen(dashboard, m_services->bus(), m_services->session(), nullptr, {});
    screen.resize(1240, 800);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.cards().isEmpty(); }, kServerWait));
    // Taken before the sale, so that the wait below can tell the reloaded figure from the old one.
    const QString before = screen.cards()[0]->value();
    QStringList keys;
    // Connected only after the first load, whose own loading view would otherwise be in the list.
    // From here each change adds the key shown at that moment.
    QObject::connect(&screen.cubit(), &HolderBase::changed, [&] { keys.append(screen.switcher()->key()); });
    // The sale goes through the repository on the same bus the screen was given. The test itself
    // never asks the screen to reload.
    saveSale(700);
    ASSERT_TRUE(test::waitUntil([&] { return screen.cards()[0]->value() != before; }, kServerWait));
    EXPECT_EQ(screen.cards()[0]->value(), QStringLiteral("₹ 700.00"));
    EXPECT_FALSE(keys.contains(QStringLiteral("loading")));
    EXPECT_EQ(screen.switcher()->key(), QStringLiteral("content"));
}

TEST_F(ReportsEndToEndTest, AddAChallanAndSaveTheStatementFile)
{
    FirmRepository firms(m_services->client(), m_services->bus());
    test::runTask(
        firms.update(orderedJsonOf(QJsonObject {{QStringLiteral("tan"), QStringLiteral("PNEA12345B")}})),
        kServerWait);
    TaxStatementsRepository repository(m_services->client(), m_services->bus());
    auto cubit = std::make_shared<TaxStatementsCubit>(repository);
    test::runTask(cubit->load(), kServerWait);
    ASSERT_TRUE(cubit->state().statement);
    EXPECT_FALSE(cubit->state().statement->problems.isEmpty());
    // The file is absent as long as problems are listed; further down, with the list empty, it is
    // there.
    EXPECT_FALSE(cubit->state().statement->file);

    // Edited as a copy of the loaded deductor and saved whole, so the fields not set here keep
    // their loaded values.
    Deductor deductor = cubit->state().deductor;
    deductor.responsibleName = QStringLiteral("Asha Rao");
    // Typed in small letters on purpose of the check below: the statement file must hold it as
    // ABCDE1234F.
    deductor.responsiblePan = QStringLiteral("abcde1234f");
    test::runTask(cubit->saveDeductor(deductor), kServerWait);
    EXPECT_EQ(cubit->state().message, QStringLiteral("Saved"));
    // Of the three amounts, the first comes back as the challan's tax and as the statement's
    // deposited sum. The 150 is not part of that sum, which stays 12500.
    test::runTask(cubit->addChallan(QStringLiteral("0510002"), QStringLiteral("12"),
                                    QStringLiteral("2026-07-07"), 12500, 0, 150),
                  kServerWait);
    EXPECT_EQ(cubit->state().message, QStringLiteral("Challan added"));
    ASSERT_EQ(cubit->state().challans.size(), 1);
    EXPECT_EQ(cubit->state().challans[0].tax, 12500);
    ASSERT_TRUE(cubit->state().statement->problems.isEmpty())
        << cubit->state().statement->problems.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(cubit->state().statement->file);
    EXPECT_EQ(cubit->state().statement->deposited, 12500);

    const QString path = m_dir.filePath(QStringLiteral("statement.txt"));
    test::runTask(cubit->saveStatement(path), kServerWait);
    // The message starts with 26Q_ although the chosen file is statement.txt, so it is not made
    // from the path.
    EXPECT_TRUE(cubit->state().message->startsWith(QStringLiteral("Saved 26Q_")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("1^FH^"));
    EXPECT_TRUE(text.contains("ABCDE1234F"));

    // The annual return keeps the order of its tables.
    test::runTask(cubit->fetchGstr9(QStringLiteral("2025-26")), kServerWait);
    // The fetched return waits in the state as bytes; no path has been given for it yet.
    ASSERT_TRUE(cubit->state().pendingFile);
    const QByteArray json = cubit->state().pendingFile->bytes;
    EXPECT_TRUE(json.startsWith("{\n  \"gstin\": ")) << json.constData();
    // Sorted by name, "table17" would come before "table4", since '1' sorts before '4'. A JSON
    // object that sorts its keys on the way would therefore fail here.
    EXPECT_LT(json.indexOf("\"table4\""), json.indexOf("\"table17\""));
}

// The statements of the books come from the service's catalogue like any report: shown with their group rows
// in order, exported and printed through the same paths.
TEST_F(ReportsEndToEndTest, TheBooksStatementsShowExportAndPrintLikeEveryReport)
{
    saveSale(1500);
    ReportsRepository reports(m_services->client());
    PartiesRepository parties(m_services->client(), m_services->bus());
    CashBankRepository cashBank(m_services->client(), m_services->bus());
    ItemsRepository items(m_services->client(), m_services->bus());
    // Declared before the screen because the screen's print callback writes to it by reference.
    std::function<QCoro::Task<RenderedPdf>()> printout;
    ReportViewScreen screen(
        std::make_shared<ReportCubit>(reports, parties, cashBank, QStringLiteral("balance-sheet"), &items),
        {m_dialogs,
         {},
         [] { return QStringLiteral("Demo Traders"); },
         [&printout](QString, QString, std::function<QCoro::Task<RenderedPdf>()> render) {
             // The render step is kept, not run, so that the test can run it itself and look at
             // the PDF.
             printout = std::move(render);
         }});
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen.body() && screen.body()->key() == QLatin1String("result"); }, kServerWait));
    EXPECT_EQ(screen.titleLabel()->text(), QStringLiteral("Balance Sheet"));
    // The two sides agree, and the sections keep their order with their totals between them.
    const QStringList summary = screen.summaryTexts();
    // Guards the two indexed reads that follow.
    ASSERT_EQ(summary.size(), 3);
    // Takes what follows the first ": ", so only the amounts are compared and the labels may
    // differ.
    EXPECT_EQ(summary[0].section(QStringLiteral(": "), 1), summary[1].section(QStringLiteral(": "), 1));
    EXPECT_TRUE(screen.table()->keepOrder());

    const QString path = m_dir.filePath(QStringLiteral("sheet.xlsx"));
    m_dialogs.savePath = path;
    screen.exportButton()->click();
    EXPECT_EQ(m_dialogs.suggested, QStringLiteral("balance-sheet.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray workbook = file.readAll();
    const QByteArray cells =
        zipPart(workbook, "xl/sharedStrings.xml") + zipPart(workbook, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(cells.contains("Total liabilities and capital"));

    screen.printButton()->click();
    // Still empty if the click did not reach the callback, and calling an empty function would
    // throw.
    ASSERT_TRUE(printout);
    const RenderedPdf pdf = test::runTask(printout(), kServerWait);
    EXPECT_EQ(pdf.fileName, QStringLiteral("balance-sheet.pdf"));
    EXPECT_TRUE(pdf.bytes.startsWith("%PDF"));

    // A party's statement charts what each entry was for, not its running balance.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // The same first party that saveSale uses, so the sale of 1500 and the payment below meet in
    // one statement.
    const QString party = test::runTask(m_services->client().get(QStringLiteral("/parties")), kServerWait)
                              .toArray()[0]
                              .toObject()
                              .value(QStringLiteral("id"))
                              .toString();
    test::runTask(
        m_services->client().post(QStringLiteral("/payments"),
                                  QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                               {QStringLiteral("partyId"), party},
                                               {QStringLiteral("paymentDate"), today},
                                               {QStringLiteral("amount"), 400},
                                               {QStringLiteral("paymentMode"), QStringLiteral("cash")}}),
        kServerWait);
    // From and to are both today, which takes in the sale and the payment, both dated today.
    const ReportData statement =
        test::runTask(reports.run(QStringLiteral("party-statement"), today, today, party), kServerWait);
    // The entries are 1500 and 400, while a balance starting from nil would run 1500, then 1100.
    // The chart must take its values from the former.
    const std::optional<ChartSpec> chart = deriveChart(statement, std::nullopt);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->valueColumn.key, QStringLiteral("amount"));
}

} // namespace
} // namespace orvane

/*
 * Exercises the report widgets from the inside out: the result table and the chart card fed
 * directly with parsed JSON, then the catalogue page and the whole report screen driven through a
 * fake HTTP backend. Table and card share their state through a chart choice cubit, so a row
 * activated in one shows up as a selection in the other. Screen tests register the backend's
 * answers first, open the screen, and wait until its body reaches the expected state before they
 * touch any widget, because loading is asynchronous. File dialogs, navigation and print preview
 * are replaced by fakes or callbacks that record what the screen asked for.
 */
#include "features/reports/chart_choice_cubit.h"
#include "features/reports/report_chart_card.h"
#include "features/reports/report_rows_model.h"
#include "features/reports/report_table.h"
#include "features/reports/report_view_screen.h"
#include "features/reports/reports_screen.h"
#include "report_backend.h"
#include "session/report_catalog_cubit.h"
#include "shared/elided_label.h"
#include "shared/empty_state.h"
#include "shared/file_dialogs.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/state_switcher.h"
#include "shared/table_roles.h"
#include "support/fake_file_dialogs.h"
#include "support/run_task.h"
#include "support/zip_part.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPdfDocument>
#include <QPieSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::ReportBackend;

using FakeDialogs = orvane::test::FakeFileDialogs;

ReportData dataOf(const QJsonObject &json)
{
    return ReportData::fromJson(json);
}

// The values each bar set of a stacked bar chart carries, summed per bar.
QList<double> barValues(QChart *chart)
{
    QList<double> out;
    // Series that are not bars are skipped, so a chart with nothing but lines or slices gives an
    // empty list.
    for (QAbstractSeries *s : chart->series()) {
        auto *bars = qobject_cast<QAbstractBarSeries *>(s);
        if (!bars)
            continue;
        for (QBarSet *set : bars->barSets()) {
            for (int i = 0; i < set->count(); ++i) {
                // The index climbs one at a time, so a single appended zero is enough to make
                // room. Two sets holding {300, 0} and {0, 100} add up to {300, 100}, whichever set
                // comes first.
                if (out.size() <= i)
                    out.append(0);
                out[i] += set->at(i);
            }
        }
    }
    return out;
}

// ---- the table: keep-order mode against a pinned grand total ----

TEST(ReportTableScreenTest, OnlyTotalAtTheEndIsPinnedSubtotalsKeepTheOrder)
{
    auto choice = std::make_shared<ChartChoiceCubit>();
    ReportTable table(choice);
    table.resize(800, 500);

    // This result has two party rows at 0 and 1 and the bold total at 2. With one bold row, and
    // that one last, the rows may be sorted and searched while the total is pinned.
    table.setData(dataOf(ReportBackend::result(QStringLiteral("sales"))));
    EXPECT_FALSE(table.keepOrder());
    EXPECT_NE(table.table()->searchBox(), nullptr);
    EXPECT_TRUE(table.model()->data(table.model()->index(2, 0), TableRoles::pinned).toBool());
    EXPECT_FALSE(table.model()->data(table.model()->index(1, 0), TableRoles::pinned).toBool());

    QJsonObject grouped = ReportBackend::result(QStringLiteral("sales"));
    QJsonArray rows = grouped.value(QStringLiteral("rows")).toArray();
    // A second bold row in the middle turns on keep-order mode, since sorting would tear a
    // subtotal away from the rows it sums. The insertion also moves the grand total from row 2 to
    // row 3.
    rows.insert(1,
                QJsonObject {{QStringLiteral("party"), QStringLiteral("Subtotal")},
                             {QStringLiteral("total"), 100},
                             {QStringLiteral("_bold"), true}});
    grouped.insert(QStringLiteral("rows"), rows);
    table.setData(dataOf(grouped));
    EXPECT_TRUE(table.keepOrder());
    // The search box may be either absent or hidden in this mode; both are accepted.
    EXPECT_TRUE(!table.table()->searchBox() || table.table()->searchBox()->isHidden());
    // Row 3 is the grand total. When the rows keep their order it already stands last, so it is
    // not marked as pinned.
    EXPECT_FALSE(table.model()->data(table.model()->index(3, 0), TableRoles::pinned).toBool());
    EXPECT_EQ(table.model()->data(table.model()->index(1, 2)).toString(), QStringLiteral("₹ 100.00"));
}

// A ten-column GST table in a window with room for it: no heading, GSTIN or figure is cut, and the columns
// together fill the width without scrolling.
TEST(ReportTableScreenTest, ColumnsFitTheirContentsWhenThereIsRoom)
{
    const auto col = [](const char *key, const char *label, const char *type) {
        return QJsonObject {{QStringLiteral("key"), QString::fromLatin1(key)},
                            {QStringLiteral("label"), QString::fromLatin1(label)},
                            {QStringLiteral("type"), QString::fromLatin1(type)}};
    };
    const auto row = [](const char *section, const char *recipient, double taxable, bool bold) {
        return QJsonObject {{QStringLiteral("section"), QString::fromLatin1(section)},
                            {QStringLiteral("recipient"), QString::fromLatin1(recipient)},
                            {QStringLiteral("rate"), QString()},
                            {QStringLiteral("count"), 3},
                            {QStringLiteral("taxable"), taxable},
                            {QStringLiteral("cgst"), 184},
                            {QStringLiteral("sgst"), 184},
                            {QStringLiteral("igst"), 374},
                            {QStringLiteral("cess"), 0},
                            {QStringLiteral("_bold"), bold}};
    };
    const QJsonObject gst {
        {QStringLiteral("id"), QStringLiteral("gstr1")},
        {QStringLiteral("title"), QStringLiteral("GSTR-1 Summary")},
        {QStringLiteral("subtitle"), QString()},
        {QStringLiteral("summary"), QJsonArray {}},
        {QStringLiteral("columns"),
         QJsonArray {col("section", "Section", "text"), col("recipient", "GSTIN / Place of Supply", "text"),
                     col("rate", "Rate", "text"), col("count", "Documents", "number"),
                     col("taxable", "Taxable Value", "money"), col("cgst", "CGST", "money"),
                     col("sgst", "SGST", "money"), col("igst", "IGST", "money"),
                     col("cess", "Cess", "money")}},
        {QStringLiteral("rows"),
         QJsonArray {row("B2B", "27AAECK1234F1Z5", 11330, false),
                     row("B2B", "29AABCU9603R1ZJ", 2799.99, false),
                     row("B2B", "B2B total", 15729.99, true)}}};
    auto choice = std::make_shared<ChartChoiceCubit>();
    ReportTable table(choice);
    table.resize(1000, 600);
    // Column widths are worked out against a real viewport, so the table has to be shown and the
    // pending layout events handled before anything is measured.
    table.show();
    table.setData(dataOf(gst));
    QApplication::processEvents();
    QTableView *view = table.table()->tableView();
    QHeaderView *header = view->horizontalHeader();
    const auto cells = [view](int column) {
        // QTableView makes this size hint protected, while the base class QAbstractItemView has it
        // public; the cast to the base is what lets the test call it.
        return static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column);
    };
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
        // Each section must be as wide as its widest cell and also as its own heading, because
        // either one can be the wider. The column number is printed on a failure.
        EXPECT_GE(header->sectionSize(c), cells(c)) << c;
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
        total += header->sectionSize(c);
    }
    EXPECT_LE(total, view->viewport()->width());
    // Sharing out the spare width in whole pixels can leave a remainder, so the sum may fall short
    // of the viewport by up to one pixel per column, but may not exceed it.
    EXPECT_GE(total, view->viewport()->width() - header->count());
}

// An empty row list and a list made up of totals are different cases: the first shows the empty
// view, the second is real data and must stay visible.
TEST(ReportTableScreenTest, NoRowsShowNoDataAndRowsThatAreAllTotalsAreShown)
{
    auto choice = std::make_shared<ChartChoiceCubit>();
    ReportTable table(choice);
    QJsonObject empty = ReportBackend::result(QStringLiteral("sales"));
    empty.insert(QStringLiteral("rows"), QJsonArray {});
    table.setData(dataOf(empty));
    EXPECT_FALSE(table.emptyView()->isHidden());
    EXPECT_EQ(table.emptyView()->title(), QStringLiteral("No data for this selection"));

    const QJsonObject total {{QStringLiteral("party"), QStringLiteral("Total")},
                             {QStringLiteral("total"), 0},
                             {QStringLiteral("_bold"), true}};
    QJsonObject opening = total;
    opening.insert(QStringLiteral("party"), QStringLiteral("Opening"));
    // The first list has the total alone, the second an opening row before it. All rows are bold
    // in both, which gives keep-order mode, so row 0 is not pinned even when it is the grand total
    // itself.
    for (const QJsonArray &rows : {QJsonArray {total}, QJsonArray {opening, total}}) {
        QJsonObject totals = ReportBackend::result(QStringLiteral("sales"));
        totals.insert(QStringLiteral("rows"), rows);
        table.setData(dataOf(totals));
        EXPECT_TRUE(table.emptyView()->isHidden()) << rows.size();
        EXPECT_TRUE(table.keepOrder()) << rows.size();
        ASSERT_EQ(table.model()->rowCount(), rows.size());
        EXPECT_EQ(table.model()->data(table.model()->index(int(rows.size()) - 1, 0)).toString(),
                  QStringLiteral("Total"));
        EXPECT_FALSE(table.model()->data(table.model()->index(0, 0), TableRoles::pinned).toBool());
    }
}

// The table writes the chosen label into the shared choice and highlights the matching row.
// Activating the same row again clears both.
TEST(ReportTableScreenTest, ARowClickTogglesTheChartSelectionAndTotalsOfferNone)
{
    auto choice = std::make_shared<ChartChoiceCubit>();
    ReportTable table(choice);
    table.setData(dataOf(ReportBackend::result(QStringLiteral("sales"))));

    table.activate(1); // Ravi
    EXPECT_EQ(choice->state().selected, QStringLiteral("Ravi"));
    EXPECT_EQ(table.model()->highlighted(), QSet<int> {1});
    // A row without a chart label leaves the present selection alone; it neither replaces nor
    // clears it, so Ravi is still selected afterwards.
    table.activate(2); // the total row: no chart label
    EXPECT_EQ(choice->state().selected, QStringLiteral("Ravi"));
    table.activate(1);
    EXPECT_FALSE(choice->state().selected);
    EXPECT_TRUE(table.model()->highlighted().isEmpty());
}

// Follows one catalogue cubit through a failed load, a second failed load caused by opening the
// page, and a successful one started by the Retry button. The request count tells the loads apart.
TEST(ReportsRestingPageTest, AFailedCatalogueOffersRetryAndIsAskedAgainOnTheNextVisit)
{
    test::ReportBackend backend;
    backend.rig.service.on("GET", QStringLiteral("/reports"),
                           FakeAnswer::error(500, QStringLiteral("Catalogue down")));
    auto catalog = std::make_shared<ReportCatalogCubit>(backend.reports);
    test::runTask(catalog->load());
    ASSERT_EQ(catalog->state().status, LoadStatus::failure);
    const auto asked = [&] {
        return backend.rig.service.requestsTo("GET", QStringLiteral("/reports")).size();
    };
    ASSERT_EQ(asked(), 1);

    ReportsScreen page(catalog);
    // The status is already failure before the page exists, so waiting for the status alone would
    // pass at once. Asking for the second request as well proves that the visit caused a new load
    // and that this load has ended.
    ASSERT_TRUE(test::waitUntil([&] {
        return asked() == 2 && catalog->state().status == LoadStatus::failure;
    })) << "the visit asks again";
    QPushButton *retry = nullptr;
    // The failure view can appear a little after the status changes, so the search for the button
    // is repeated until one turns up.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QPushButton *b : page.findChildren<QPushButton *>())
            retry = b->text() == QLatin1String("Retry") ? b : retry;
        return retry != nullptr;
    }));

    // The good answer has to be registered before the click, as the retry takes whatever answer
    // stands for this path when its request arrives.
    backend.rig.service.on("GET", QStringLiteral("/reports"),
                           FakeAnswer::json(test::ReportBackend::catalogue()));
    retry->click();
    ASSERT_TRUE(test::waitUntil([&] { return catalog->state().status == LoadStatus::success; }));
    EXPECT_EQ(catalog->state().reports.size(), test::ReportBackend::catalogue().size());
    ASSERT_TRUE(test::waitUntil([&] {
        // A widget given to deleteLater remains a child of the page until its deferred delete
        // event is handled. Sending those events here keeps the old Retry button from being found
        // after its view was replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the replaced view goes
        for (QPushButton *b : page.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Retry"))
                return false;
        for (EmptyState *rest : page.findChildren<EmptyState *>())
            if (rest->title() == QLatin1String("Reports"))
                return true;
        return false;
    }));
    catalog->close();
}

// ---- the chart card ----

TEST(ReportChartCardTest, DrawsBarsLineAndShareWithTheSpecsValues)
{
    auto choice = std::make_shared<ChartChoiceCubit>();
    ReportChartCard card(choice);
    card.resize(900, 420);
    // The two numbers are the totals of Asha and Ravi. Ravi's row comes second in the data.
    card.setData(dataOf(ReportBackend::result(QStringLiteral("sales"), 100, 300)));
    ASSERT_FALSE(card.isHidden());
    EXPECT_EQ(card.shownKind(), ChartKind::bar);
    EXPECT_EQ(card.titleText(), QStringLiteral("Total by Party"));
    // Bars run from the largest value down, so Ravi's 300 stands before Asha's 100 although the
    // rows arrive the other way round.
    EXPECT_EQ(barValues(card.chartView()->chart()), (QList<double> {300, 100}));
    EXPECT_EQ(card.detailText(), QStringLiteral("Click a bar, point or slice to see its rows in the table."));
    EXPECT_FALSE(card.grab().isNull());

    card.kindButton(ChartKind::pie)->click();
    EXPECT_EQ(card.shownKind(), ChartKind::pie);
    auto *pie = qobject_cast<QPieSeries *>(card.chartView()->chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 2);
    // The first slice is 300 of 400, hence 75%. The second keeps the raw value 100, not its
    // percentage.
    EXPECT_EQ(pie->slices()[0]->label(), QStringLiteral("75%"));
    EXPECT_EQ(pie->slices()[1]->value(), 100);
    EXPECT_FALSE(card.legend()->isHidden());
    EXPECT_FALSE(card.grab().isNull());

    // Picking by label goes through the same choice as a click in the chart. The detail line then
    // names the point, its value and the number of table rows it stands for.
    card.pick(QStringLiteral("Asha"));
    EXPECT_EQ(card.detailText(),
              QStringLiteral("Asha  ·  Total ₹ 100.00  ·  1 row highlighted in the table"));
    card.kindButton(ChartKind::line)->click(); // a new kind clears the selection
    EXPECT_FALSE(choice->state().selected);
    EXPECT_EQ(card.shownKind(), ChartKind::line);
    bool hasLine = false;
    for (QAbstractSeries *s : card.chartView()->chart()->series())
        hasLine = hasLine || qobject_cast<QLineSeries *>(s);
    EXPECT_TRUE(hasLine);

    // A chosen value column: the second numeric column.
    card.valueChoice()->setCurrentIndex(0);
    // QComboBox emits activated when a user picks an entry, not when the index is set from code,
    // so the test sends the signal itself.
    Q_EMIT card.valueChoice()->activated(0);
    EXPECT_EQ(choice->state().valueKey, QStringLiteral("count"));
}

// The value axis reads thousands, lakhs and crores as the dashboard's chart does, never millions.
TEST(ReportChartCardTest, ValueAxisCountsInThousandsLakhsAndCrores)
{
    auto choice = std::make_shared<ChartChoiceCubit>();
    ReportChartCard card(choice);
    card.resize(900, 420);
    // The largest value, 300000, times 1.15 gives a top of 345000, split into four steps of 86250.
    // The steps read 0, 86.2K (86250), 1.7L (172500) and 2.6L (258750).
    card.setData(dataOf(ReportBackend::result(QStringLiteral("sales"), 150000, 300000)));
    const QList<QAbstractAxis *> axes = card.chartView()->chart()->axes(Qt::Vertical);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.first());
    ASSERT_NE(axis, nullptr);
    // The top is 3 lakh × 1.15; its own label is left out.
    EXPECT_EQ(axis->categoriesLabels(),
              (QStringList {QStringLiteral("0"), QStringLiteral("86.2K"), QStringLiteral("1.7L"),
                            QStringLiteral("2.6L")}));
}

// Labels that are cut to the same text still each stand under their own bar.
TEST(ReportChartCardTest, EveryBarIsLabelledAlsoWhenCutLabelsMatch)
{
    auto choice = std::make_shared<ChartChoiceCubit>();
    ReportChartCard card(choice);
    card.resize(900, 420);
    QJsonObject result = ReportBackend::result(QStringLiteral("sales"));
    QJsonArray rows;
    // The second and third names differ only after their common beginning, so they become the same
    // text once cut. All four values are equal, and the bars then keep the order of the rows.
    for (const char *party : {"3.1(a) Outward taxable supplies", "4(A)(5) Input tax credit: purchases",
                              "4(A)(5) Input tax credit: expenses", "6.1 Tax payable"})
        rows.append(
            QJsonObject {{QStringLiteral("party"), QString::fromUtf8(party)}, {QStringLiteral("total"), 10}});
    result.insert(QStringLiteral("rows"), rows);
    card.setData(dataOf(result));
    ASSERT_EQ(card.shownKind(), ChartKind::bar);
    const QList<QAbstractAxis *> axes = card.chartView()->chart()->axes(Qt::Horizontal);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.first());
    ASSERT_NE(axis, nullptr);
    QStringList shown;
    // QCategoryAxis needs distinct labels, so labels that look alike can differ by zero-width
    // spaces. These are removed here to compare what a reader sees: eleven characters and an
    // ellipsis.
    for (const QString &label : axis->categoriesLabels())
        shown << QString(label).remove(QChar(0x200B));
    EXPECT_EQ(shown,
              (QStringList {QStringLiteral("3.1(a) Outw…"), QStringLiteral("4(A)(5) Inp…"),
                            QStringLiteral("4(A)(5) Inp…"), QStringLiteral("6.1 Tax pay…")}));
    // The lookup uses the raw label, zero-width spaces included, since the visible text would not
    // tell the two matching ones apart. Category i has to end at i, the position of its bar.
    for (int i = 0; i < axis->count(); ++i)
        EXPECT_EQ(axis->endValue(axis->categoriesLabels().at(i)), i);
}

// The share chart takes at most 8 positive values. A stored choice of it must not win over that
// limit when the data has more points.
TEST(ReportChartCardTest, ShareIsDisabledForNinePointsAndAStoredShareDrawsBars)
{
    auto choice = std::make_shared<ChartChoiceCubit>();
    // The kind is chosen before any data is set, as when a choice made for one result is still
    // there when the next one arrives. The other two fields stay unset.
    choice->set({std::nullopt, ChartKind::pie, std::nullopt});
    ReportChartCard card(choice);
    QJsonObject many = ReportBackend::result(QStringLiteral("sales"));
    QJsonArray rows;
    // Values 1 to 9 are all positive, which makes nine points, one more than the limit.
    for (int i = 1; i <= 9; ++i)
        rows.append(QJsonObject {{QStringLiteral("party"), QStringLiteral("P%1").arg(i)},
                                 {QStringLiteral("total"), i}});
    many.insert(QStringLiteral("rows"), rows);
    card.setData(dataOf(many));
    EXPECT_EQ(card.shownKind(), ChartKind::bar);
    EXPECT_FALSE(card.kindButton(ChartKind::pie)->isEnabled());
    EXPECT_EQ(card.kindButton(ChartKind::pie)->toolTip(),
              QStringLiteral("Share (needs 8 or fewer positive values)"));

    // No chart: no card at all.
    QJsonObject textOnly = many;
    // With the text column alone there is no number to plot, so the card hides itself instead of
    // showing an empty chart.
    textOnly.insert(QStringLiteral("columns"),
                    QJsonArray {QJsonObject {{QStringLiteral("key"), QStringLiteral("party")},
                                             {QStringLiteral("label"), QStringLiteral("Party")},
                                             {QStringLiteral("type"), QStringLiteral("text")}}});
    card.setData(dataOf(textOnly));
    EXPECT_TRUE(card.isHidden());
}

// ---- the whole screen against the loopback service ----

class ReportViewScreenTest : public testing::Test
{
protected:
    // Holds what the Print command hands over. The render member is a function that starts a new
    // task on each call, so a test can make the printout later, and more than once.
    struct Preview
    {
        QString title;
        QString backPath;
        std::function<QCoro::Task<RenderedPdf>()> render;
    };

    // Builds a shown screen for one report and returns it while its data is still loading, so
    // callers wait for the body to become "result" or another state. The callbacks write into the
    // fixture, which outlives the screens because the tests hold these as locals.
    std::unique_ptr<ReportViewScreen> open(const QString &id, bool withPreview = true)
    {
        ReportViewScreen::Services services {dialogs, [this](const QString &to) { went = to; },
                                             [] {
                                                 // The firm's name, which the statement test expects
                                                 // as the first line of the workbook and also in the
                                                 // printout.
                                                 return QStringLiteral("Shree Traders");
                                             }};
        // If this is left out, the preview callback stays empty and the screen hides its Print
        // button.
        if (withPreview) {
            services.preview = [this](QString title, QString backPath,
                                      std::function<QCoro::Task<RenderedPdf>()> render) {
                preview = Preview {std::move(title), std::move(backPath), std::move(render)};
            };
        }
        auto screen = std::make_unique<ReportViewScreen>(backend.cubit(id), std::move(services));
        screen->resize(1100, 800);
        screen->show();
        return screen;
    }

    // Tests change the answers of this backend before they open a screen, or between two loads, to
    // steer what the screen receives.
    ReportBackend backend;
    FakeDialogs dialogs;
    QString went;
    std::optional<Preview> preview;
};

TEST_F(ReportViewScreenTest, PrintOpensThePreviewWhosePrintoutOutlivesThePage)
{
    auto screen = open(QStringLiteral("sales"));
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->body() && screen->body()->key() == QLatin1String("result"); }));
    // The callback runs within the click, so the recorded preview can be checked right away
    // without waiting.
    screen->printButton()->click();
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->backPath, QStringLiteral("/reports/sales"));
    EXPECT_FALSE(preview->title.isEmpty());

    // The preview may render again (Retry) after the report page is gone.
    screen.reset();
    // The screen is already destroyed here, so the stored function must hold all it needs and may
    // not reach back into the page.
    const RenderedPdf pdf = test::runTask(preview->render());
    EXPECT_EQ(pdf.fileName, QStringLiteral("sales.pdf"));
    EXPECT_TRUE(pdf.bytes.startsWith("%PDF"));

    // Without a preview to open, there is no Print command.
    auto bare = open(QStringLiteral("sales"), false);
    ASSERT_TRUE(
        test::waitUntil([&] { return bare->body() && bare->body()->key() == QLatin1String("result"); }));
    EXPECT_TRUE(bare->printButton()->isHidden());
}

TEST_F(ReportViewScreenTest, ShowsTheResultSelectorSummaryAndExportsTheWorkbook)
{
    auto screen = open(QStringLiteral("sales"));
    // No events have been handled since the screen was opened, so the request cannot have been
    // answered yet and the loading state is certain to be seen.
    EXPECT_EQ(screen->switcher()->key(), QStringLiteral("loading"));
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->body() && screen->body()->key() == QLatin1String("result"); }));
    // The party is optional for this report, so the list begins with an entry for all of them,
    // chosen at the start.
    EXPECT_EQ(screen->selector()->itemText(0), QStringLiteral("All parties"));
    EXPECT_EQ(screen->selector()->currentIndex(), 0);
    EXPECT_EQ(screen->summaryTexts(), QStringList {QStringLiteral("Total Sales: ₹ 400.00")});
    EXPECT_TRUE(screen->exportButton()->isEnabled());

    QTemporaryDir dir;
    // The fake dialog returns this path, so it has to be set before the click. The export finishes
    // within the click, which is why the file can be looked for straight afterwards.
    dialogs.savePath = dir.filePath(QStringLiteral("out.xlsx"));
    screen->exportButton()->click();
    // The suggested workbook name follows the report's title, unlike the printout, which is named
    // sales.pdf after the report id.
    EXPECT_EQ(dialogs.suggested, QStringLiteral("sales-by-party.xlsx"));
    EXPECT_TRUE(QFile::exists(*dialogs.savePath));
    // The notice names the file written, not the name offered.
    EXPECT_EQ(currentNoticeText(screen.get()), QStringLiteral("Exported out.xlsx"));
}

// The text of a printout, without white space (the writer's glyphs come one by one).
QString pdfText(const QByteArray &bytes)
{
    QBuffer buffer;
    // The buffer must be filled before it is opened, and it is declared before the document so
    // that it outlives the document reading from it. Bytes that cannot be loaded give no pages and
    // thus an empty string.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    QString out;
    for (int i = 0; i < doc.pageCount(); ++i)
        out += doc.getAllText(i).text();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return out.remove(blanks);
}

// A statement on paper and in a workbook says whose it is: the firm, the report, the period and the chosen
// party (its name, GSTIN and address) or bank account (its name and number).
TEST_F(ReportViewScreenTest, StatementsNameTheirPartyOrAccountTheFirmAndThePeriod)
{
    backend.rig.service.on("GET", QStringLiteral("/parties"),
                           FakeAnswer::json(QJsonArray {QJsonObject {
                               {QStringLiteral("id"), QStringLiteral("p1")},
                               {QStringLiteral("name"), QStringLiteral("Asha Stores")},
                               {QStringLiteral("gstType"), QStringLiteral("regular")},
                               {QStringLiteral("gstin"), QStringLiteral("29ABCDE1234F1Z5")},
                               {QStringLiteral("billingAddress"), QStringLiteral("12 MG Road, Pune")},
                               {QStringLiteral("openingBalance"), 0},
                               {QStringLiteral("openingBalanceDate"), QStringLiteral("2026-04-01")},
                               {QStringLiteral("additionalFields"), QJsonArray {}},
                               {QStringLiteral("balance"), 0}}}));
    QJsonArray accounts {QJsonObject {{QStringLiteral("id"), QStringLiteral("b1")},
                                      {QStringLiteral("name"), QStringLiteral("Current Account")},
                                      {QStringLiteral("accountNumber"), QStringLiteral("50100123")},
                                      {QStringLiteral("bankName"), QStringLiteral("HDFC Bank")},
                                      {QStringLiteral("openingBalance"), 0},
                                      {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")},
                                      {QStringLiteral("balance"), 0}}};
    backend.rig.service.on("GET", QStringLiteral("/bank-accounts"), FakeAnswer::json(accounts));
    // Each case pairs a report id with the lines that identify its party or account, in the order
    // they should appear below the period.
    const struct
    {
        const char *report;
        QStringList about;
    } cases[] = {{"statement",
                  {QStringLiteral("Asha Stores"), QStringLiteral("GSTIN: 29ABCDE1234F1Z5"),
                   QStringLiteral("12 MG Road, Pune")}},
                 {"bank",
                  {QStringLiteral("Current Account"), QStringLiteral("Account No.: 50100123"),
                   QStringLiteral("HDFC Bank")}}};
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        auto screen = open(QString::fromLatin1(c.report));
        // The statement has no result until a party is chosen, so the test waits for the single
        // party to be listed and picks it. The bank report reaches its result without a choice.
        if (QString::fromLatin1(c.report) == QLatin1String("statement")) {
            ASSERT_TRUE(
                test::waitUntil([&] { return screen->selector() && screen->selector()->count() == 1; }));
            screen->selector()->setCurrentIndex(0);
            Q_EMIT screen->selector()->activated(0);
        }
        ASSERT_TRUE(test::waitUntil(
            [&] { return screen->body() && screen->body()->key() == QLatin1String("result"); }));
        // The screen opens on the current month, so the expected period is worked out from the
        // same range, turned from ISO dates into day/month/year.
        const PeriodRange range = PeriodRange::of(Period::thisMonth);
        const QString period =
            QDate::fromString(range.from, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"))
            + QStringLiteral(" to ")
            + QDate::fromString(range.to, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
        // The order matters for the workbook: entry i must be in cell A(i + 1), beginning with the
        // firm in A1.
        const QStringList expected =
            QStringList {QStringLiteral("Shree Traders"), QStringLiteral("Sales by Party"), period} + c.about;

        dialogs.savePath = dir.filePath(QString::fromLatin1(c.report) + QStringLiteral(".xlsx"));
        screen->exportButton()->click();
        QFile file(*dialogs.savePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(test::zipPart(file.readAll(), "xl/worksheets/sheet1.xml"));
        int at = 0;
        // Each search starts where the previous cell was found, so a cell that comes too early in
        // the sheet is missed and reported. A failed search gives -1, and the maximum keeps the
        // last good position for the next one. The text is escaped because the sheet is XML.
        for (int i = 0; i < expected.size(); ++i) {
            const QString cell = QStringLiteral("<c r=\"A%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                                     .arg(i + 1)
                                     .arg(expected.at(i).toHtmlEscaped());
            const int found = int(sheet.indexOf(cell, at));
            EXPECT_GE(found, 0) << cell.toStdString();
            at = std::max(at, found);
        }
        // The table's header row follows one empty row below them and stays in view.
        EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A%1\"").arg(expected.size() + 2)))
            << sheet.toStdString();
        // With six lines above, row 7 is empty, the header is in A8 and the scrolling part starts
        // at A9, which keeps everything down to the header frozen.
        EXPECT_TRUE(sheet.contains(QStringLiteral("topLeftCell=\"A%1\"").arg(expected.size() + 3)));

        screen->printButton()->click();
        ASSERT_TRUE(preview.has_value());
        const QString printed = pdfText(test::runTask(preview->render()).bytes);
        // The text taken from the PDF has no white space, so the spaces are removed from the
        // expected line as well before the two are compared.
        for (const QString &line : expected)
            EXPECT_TRUE(printed.contains(QString(line).remove(QLatin1Char(' ')))) << line.toStdString();
        // Clearing the record makes the next round prove that its own click opened a preview,
        // rather than finding the one left by this round.
        preview.reset();
    }
}

TEST_F(ReportViewScreenTest, APeriodChangeDimsTheResultUntilTheNewOneArrives)
{
    auto screen = open(QStringLiteral("sales"));
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->body() && screen->body()->key() == QLatin1String("result"); }));
    // The delay leaves time to look at the screen between the request and its answer. The new
    // figures, 5 and 5, add up to 10, so the old summary of 400 is easily told from the new one.
    backend.rig.service.on("GET", QStringLiteral("/reports/sales"),
                           FakeAnswer::json(ReportBackend::result(QStringLiteral("sales"), 5, 5)).after(300));
    screen->cubit().rangeChanged(PeriodRange::of(Period::lastMonth));
    // Checked before any event is handled: the old result stays on screen at half opacity, with
    // its old summary, instead of giving way to a loading view.
    EXPECT_DOUBLE_EQ(screen->resultOpacity(), 0.5);
    EXPECT_EQ(screen->summaryTexts(), QStringList {QStringLiteral("Total Sales: ₹ 400.00")});
    ASSERT_TRUE(test::waitUntil([&] { return screen->resultOpacity() == 1.0; }));
    EXPECT_EQ(screen->summaryTexts(), QStringList {QStringLiteral("Total Sales: ₹ 10.00")});
}

TEST_F(ReportViewScreenTest, LongTitleAndFiguresStayOnOneLineCutWithAnEllipsis)
{
    const QString title =
        QStringLiteral("Sales by Party across every branch, godown and salesman of the firm");
    const QString longLabel = QStringLiteral("Taxable value of every sale in the period, before discounts");
    // The page heading comes from the catalogue entry, so the long title goes there and the
    // result's own title is left as it is. Qt's JSON arrays hand out copies, so the changed entry
    // has to be put back.
    QJsonArray catalogue = ReportBackend::catalogue();
    QJsonObject first = catalogue.at(0).toObject();
    first.insert(QStringLiteral("title"), title);
    catalogue.replace(0, first);
    backend.rig.service.on("GET", QStringLiteral("/reports"), FakeAnswer::json(catalogue));
    QJsonObject answer = ReportBackend::result(QStringLiteral("sales"));
    QJsonArray summary;
    for (const QString &label : {longLabel, QStringLiteral("Invoices")})
        summary.append(QJsonObject {{QStringLiteral("label"), label},
                                    {QStringLiteral("value"), 123456789012.25},
                                    {QStringLiteral("type"), QStringLiteral("money")}});
    answer.insert(QStringLiteral("summary"), summary);
    backend.rig.service.on("GET", QStringLiteral("/reports/sales"), FakeAnswer::json(answer));

    auto screen = open(QStringLiteral("sales"));
    // The helper opens the screen at 1100 wide, so the narrow width is set afterwards. The events
    // handled below let the header and the cards settle at this width before they are measured.
    screen->resize(420, 800);
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->body() && screen->body()->key() == QLatin1String("result"); }));
    QCoreApplication::processEvents();
    const auto labelsOf = [&screen](const char *name) {
        return screen->findChildren<ElidedLabel *>(QString::fromLatin1(name));
    };
    ASSERT_EQ(labelsOf("figureLabel").size(), 2);
    // Four pixels of slack allow for margins, yet are too few for a second line of text.
    const auto oneLine = [](ElidedLabel *l) {
        return l->height() <= l->fontMetrics().height() + 4;
    };

    // Narrow: the buttons go under the title; the title and the long label are cut, on one line, whole in
    // their tooltips; every card fits.
    EXPECT_TRUE(screen->headerWrapped());
    EXPECT_TRUE(screen->titleLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(screen->titleLabel()->toolTip(), title);
    EXPECT_EQ(screen->titleLabel()->accessibleName(), title);
    ElidedLabel *label = labelsOf("figureLabel").first();
    EXPECT_TRUE(label->isElided());
    EXPECT_TRUE(oneLine(label));
    EXPECT_EQ(label->toolTip(), longLabel);
    for (ElidedLabel *value : labelsOf("figureValue")) {
        EXPECT_TRUE(oneLine(value));
        QWidget *card = value->parentWidget();
        // Maps the card's right edge into the screen's coordinates, so a card reaching past the
        // window is caught even though it sits in nested widgets.
        EXPECT_LE(card->mapTo(screen.get(), QPoint(card->width(), 0)).x(), screen->width());
    }
    // The summary text is built from the whole label, not from the cut form that is drawn. An
    // empty list would give an empty string here and fail the check without a crash.
    EXPECT_TRUE(screen->summaryTexts().value(0).startsWith(longLabel + QStringLiteral(": ₹ ")));

    // Wide: one header line; the title and the short label are whole, with no tooltip.
    screen->resize(1600, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->headerWrapped());
    EXPECT_EQ(screen->titleLabel()->text(), title);
    EXPECT_TRUE(screen->titleLabel()->toolTip().isEmpty());
    // The labels come in summary order, so the last one is the short label, which fits once the
    // window is wide.
    ElidedLabel *shortLabel = labelsOf("figureLabel").last();
    EXPECT_EQ(shortLabel->text(), QStringLiteral("Invoices"));
    EXPECT_TRUE(shortLabel->toolTip().isEmpty());
}

// Goes through the screen by keyboard alone: along the kind buttons, into the legend of the share
// chart, and from a table row back to the chart.
TEST_F(ReportViewScreenTest, TabReachesEveryChartKindAndEnterOnARowSelectsItsPoint)
{
    auto screen = open(QStringLiteral("sales"));
    // Qt reports a focus widget only for the active window, so the focus checks below would see
    // null if the window were not active.
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->body() && screen->body()->key() == QLatin1String("result"); }));
    ReportChartCard *card = screen->chartCard();
    card->valueChoice()->setFocus();
    for (ChartKind kind : {ChartKind::bar, ChartKind::line, ChartKind::pie}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), card->kindButton(kind));
    }
    // Share: the legend rows follow the kind buttons and pick their point.
    QTest::keyClick(card->kindButton(ChartKind::pie), Qt::Key_Space);
    EXPECT_EQ(card->shownKind(), ChartKind::pie);
    QTest::keyClick(card->kindButton(ChartKind::pie), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The legend starts with the largest share, and its accessible name joins the label and the
    // value, so a screen reader gets both.
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Ravi ₹ 300.00"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(screen->choice().state().selected, QStringLiteral("Ravi"));
    ASSERT_NE(QApplication::focusWidget(), nullptr); // the legend is made again; its row keeps the focus
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Ravi ₹ 300.00"));

    // Changing the kind also clears the selection made in the legend. Without this step, Enter on
    // Ravi's row further down would switch the selection off instead of on.
    QTest::keyClick(card->kindButton(ChartKind::line), Qt::Key_Space);
    EXPECT_EQ(card->shownKind(), ChartKind::line);
    QTest::keyClick(card->kindButton(ChartKind::line), Qt::Key_Space); // the shown kind stays marked
    EXPECT_TRUE(card->kindButton(ChartKind::line)->isChecked());

    QTableView *view = screen->table()->table()->tableView();
    // The row is found by its text because the view may sort its rows, so its place there need not
    // be the one it had in the data.
    const QModelIndexList ravi =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Ravi"));
    ASSERT_EQ(ravi.size(), 1);
    view->setFocus();
    view->setCurrentIndex(ravi.first());
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(screen->choice().state().selected, QStringLiteral("Ravi"));
    EXPECT_EQ(card->detailText(),
              QStringLiteral("Ravi  ·  Total ₹ 300.00  ·  1 row highlighted in the table"));
}

// The page scrolls as a whole around its table: the cell the arrow keys move to is brought into the page's
// view, downwards and back up.
TEST_F(ReportViewScreenTest, TheCellTheKeysMoveToIsScrolledIntoThePagesView)
{
    QJsonObject many = ReportBackend::result(QStringLiteral("sales"));
    QJsonArray rows;
    // Thirty rows make the table taller than the 600 pixel window, so the page has to scroll to
    // reach the later ones.
    for (int i = 1; i <= 30; ++i)
        rows.append(QJsonObject {{QStringLiteral("party"), QStringLiteral("Party %1").arg(i)},
                                 {QStringLiteral("count"), 1},
                                 {QStringLiteral("total"), 10 * i}});
    many.insert(QStringLiteral("rows"), rows);
    backend.rig.service.on("GET", QStringLiteral("/reports/sales"), FakeAnswer::json(many));
    auto screen = open(QStringLiteral("sales"));
    screen->resize(1100, 600);
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->body() && screen->body()->key() == QLatin1String("result"); }));
    QTableView *view = screen->table()->table()->tableView();
    QScrollArea *page = nullptr;
    // The climb starts at the parent and stops at the nearest QScrollArea, which is the one
    // scrolling the page. The table view scrolls too, but is not a QScrollArea.
    for (QWidget *w = view->parentWidget(); w && !page; w = w->parentWidget())
        page = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(page, nullptr);
    // The cell must lie fully inside the table's own viewport and, once mapped, inside the page's
    // viewport too. Either check alone would pass for a cell that the other area has scrolled out
    // of sight.
    const auto currentShows = [&] {
        const QRect cell = view->visualRect(view->currentIndex());
        const QRect inPage(view->viewport()->mapTo(page->viewport(), cell.topLeft()), cell.size());
        return view->viewport()->rect().contains(cell) && page->viewport()->rect().contains(inPage);
    };
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(view->model()->index(0, 0));
    QApplication::processEvents();
    // Checks after each key, so a single step that leaves the cell out of view is caught, and not
    // just the final position. Events are handled first to let any queued scrolling happen.
    for (int i = 0; i < 14; ++i) {
        QTest::keyClick(view, Qt::Key_Down);
        QApplication::processEvents();
        ASSERT_TRUE(currentShows()) << "row " << view->currentIndex().row();
    }
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_PageDown);
    QApplication::processEvents();
    EXPECT_TRUE(currentShows()) << "Page Down to row " << view->currentIndex().row();
    // The loop ends at the first row. The limit of 30 steps stops it if the keys should no longer
    // move the current cell.
    for (int i = 0; i < 30 && view->currentIndex().row() > 0; ++i) {
        QTest::keyClick(view, Qt::Key_Up);
        QApplication::processEvents();
        ASSERT_TRUE(currentShows()) << "row " << view->currentIndex().row();
    }
}

// Covers two ways of having no result: a report that still needs a party keeps its page and
// explains inside the body, whereas an unknown id replaces the whole page with a failure.
TEST_F(ReportViewScreenTest, RequiredPartyAsksForOneAndUnknownIdFailsWhole)
{
    // The party list has to be emptied before the screen opens and asks for it; the message about
    // having no parties depends on that.
    backend.givenParties(0);
    auto statement = open(QStringLiteral("statement"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return statement->body() && statement->body()->key() == QLatin1String("awaiting"); }));
    auto *empty = statement->body()->current()->findChild<EmptyState *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), QStringLiteral("Select a party to see its statement"));
    EXPECT_EQ(empty->message(), QStringLiteral("You have no parties yet."));
    EXPECT_EQ(statement->selector()->count(), 0); // no "All parties" for a required party
    EXPECT_FALSE(statement->exportButton()->isEnabled());

    auto unknown = open(QStringLiteral("nope"));
    // The outer switcher is watched here, not the body, because the failure takes the place of the
    // entire page.
    ASSERT_TRUE(test::waitUntil([&] { return unknown->switcher()->key() == QLatin1String("failure"); }));
    auto *failure = unknown->switcher()->current()->findChild<QLabel *>();
    Q_UNUSED(failure);
    // The failure view is itself the EmptyState, so it is cast directly; in the awaiting state
    // above, the EmptyState is a child of the current view and has to be searched for.
    EXPECT_EQ(static_cast<EmptyState *>(unknown->switcher()->current())->message(),
              QStringLiteral("Unknown report."));
}

} // namespace
} // namespace orvane

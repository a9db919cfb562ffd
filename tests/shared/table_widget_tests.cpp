#include "shared/compact_range_picker.h"
#include "shared/date_field.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/file_dialogs.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/period_filter_bar.h"
#include "shared/print_pdf.h"
#include "shared/rows_card.h"
#include "shared/table_export.h"
#include "shared/table_pager.h"
#include "shared/table_pdf.h"
#include "shared/table_rows_model.h"
#include "shared/table_view_cubit.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

QList<TableColumnSpec> columns()
{
    return {{QStringLiteral("Party"), false, true}, {QStringLiteral("Total"), true, true}};
}

QList<TableRowData> rows(int n, bool withTotal = false)
{
    QList<TableRowData> out;
    for (int i = 0; i < n; ++i) {
        TableRowData r;
        r.cells = {QStringLiteral("Party %1").arg(i), QString::number(i * 10)};
        r.sortValues = {QStringLiteral("Party %1").arg(i), i * 10};
        r.searchText = r.cells.first();
        out << r;
    }
    if (withTotal) {
        TableRowData total;
        total.cells = {QStringLiteral("Total"), QStringLiteral("999")};
        total.searchText = QStringLiteral("Total");
        total.pinned = true;
        out << total;
    }
    return out;
}

QStringList firstColumn(const PagedDataTable &table)
{
    QStringList out;
    for (int r = 0; r < table.model()->rowCount(); ++r)
        out << table.model()->index(r, 0).data().toString();
    return out;
}

// --- paged table

TEST(PagedDataTable, PagerAppearsFromElevenRowsAndStaysAfterPickingTen)
{
    PagedDataTable ten(columns(), rows(10), {.searchable = true});
    EXPECT_TRUE(ten.pager()->isHidden());
    PagedDataTable eleven(columns(), rows(11), {.searchable = true});
    EXPECT_FALSE(eleven.pager()->isHidden());

    eleven.viewState().pageSize(10);
    eleven.viewState().search(QStringLiteral("party 1"));
    EXPECT_FALSE(eleven.pager()->isHidden()) << "the page size is not 25";
    eleven.viewState().search(QStringLiteral("nobody"));
    EXPECT_FALSE(eleven.noMatch()->isHidden());
    EXPECT_EQ(eleven.noMatch()->title(), QStringLiteral("Nothing matches \"nobody\""));
    EXPECT_EQ(eleven.pager()->rangeLabel(), QStringLiteral("0\u20130 of 0 (filtered)"));
}

TEST(PagedDataTable, HeadingSortsFlipsAndReturnsToFirstPage)
{
    PagedDataTable table(columns(), rows(30), {});
    QAbstractItemModelTester tester(table.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    table.viewState().goTo(1);
    Q_EMIT table.tableView()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(table.shownPage(), 0);
    EXPECT_EQ(firstColumn(table).first(), QStringLiteral("Party 0")) << "numbers sort numerically";
    Q_EMIT table.tableView()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(firstColumn(table).first(), QStringLiteral("Party 29"));
    EXPECT_EQ(table.tableView()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST(PagedDataTable, PageBeyondTheEndIsClampedAndTotalsStayOnTheLastPage)
{
    PagedDataTable table(columns(), rows(30, true), {});
    table.viewState().goTo(7);
    EXPECT_EQ(table.pager()->pageLabel(), QStringLiteral("Page 2 of 2"));
    EXPECT_EQ(firstColumn(table).last(), QStringLiteral("Total"));
    EXPECT_EQ(table.pager()->rangeLabel(), QStringLiteral("26\u201330 of 30"));
    table.viewState().goTo(0);
    EXPECT_FALSE(firstColumn(table).contains(QStringLiteral("Total")));
    table.viewState().search(QStringLiteral("total"));
    EXPECT_EQ(table.model()->rowCount(), 0) << "no totals row without matching rows";
}

TEST(PagedDataTable, KeepOrderShowsEverythingAsGiven)
{
    PagedDataTable table(columns(), rows(40, true), {.searchable = true, .sortColumn = 1, .keepOrder = true});
    EXPECT_EQ(table.searchBox(), nullptr);
    EXPECT_TRUE(table.pager()->isHidden());
    EXPECT_EQ(table.model()->rowCount(), 41);
    EXPECT_EQ(firstColumn(table).first(), QStringLiteral("Party 0"));
    EXPECT_EQ(firstColumn(table).last(), QStringLiteral("Total"));
    EXPECT_EQ(table.tableView()->horizontalHeader()->sortIndicatorSection(), -1);
}

TEST(PagedDataTable, NewRowsKeepSearchAndTapsReachTheRow)
{
    PagedDataTable table(columns(), rows(5), {.searchable = true});
    QTest::keyClicks(table.searchBox(), QStringLiteral("party 3"));
    int tapped = 0;
    auto fresh = rows(5);
    fresh[3].onTap = [&tapped] {
        ++tapped;
    };
    table.setRows(fresh);
    ASSERT_EQ(table.model()->rowCount(), 1);
    Q_EMIT table.tableView()->clicked(table.model()->index(0, 0));
    EXPECT_EQ(tapped, 1);
}

// --- rows card

QList<QWidget *> labels(const QStringList &texts)
{
    QList<QWidget *> out;
    for (const auto &t : texts)
        out << new QLabel(t);
    return out;
}

QStringList shownTexts(const RowsCard &card)
{
    QStringList out;
    for (auto *w : card.shownRows())
        out << static_cast<QLabel *>(w)->text();
    return out;
}

TEST(RowsCard, EmptyShowsOnlyTheEmptyState)
{
    RowsCard card(
        {}, [] { return new QLabel(QStringLiteral("No godowns yet")); }, QStringList {},
        RowsCard::SortColumns {{QStringLiteral("Name"), {}}});
    EXPECT_TRUE(card.showsEmpty());
    EXPECT_EQ(card.toolBar(), nullptr);
    EXPECT_EQ(card.pager(), nullptr);
}

TEST(RowsCard, SortsByFirstNameThenByChoiceAndDirection)
{
    const QStringList names {QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma")};
    RowsCard card(labels(names), {}, names,
                  RowsCard::SortColumns {{QStringLiteral("Name"), {names[0], names[1], names[2]}},
                                         {QStringLiteral("Stock"), {5, 1}}});
    EXPECT_EQ(shownTexts(card),
              (QStringList {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    card.sortBox()->setCurrentIndex(1);
    Q_EMIT card.sortBox()->activated(1);
    EXPECT_EQ(shownTexts(card),
              (QStringList {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    card.directionButton()->click();
    EXPECT_EQ(card.directionButton()->toolTip(), QStringLiteral("Descending"));
    EXPECT_EQ(shownTexts(card),
              (QStringList {QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma")}))
        << "a row without a value stays last";
}

TEST(RowsCard, SearchFilteredPagerAndNoMatch)
{
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("row %1").arg(i);
    RowsCard card(labels(names), {}, names, std::nullopt);
    QTest::keyClicks(card.searchBox(), QStringLiteral("row"));
    EXPECT_FALSE(card.pager()->isHidden());
    EXPECT_TRUE(card.pager()->rangeLabel().endsWith(QStringLiteral(" (filtered)")))
        << "any query counts as filtered";

    RowsCard eight(labels(names.mid(0, 8)), {}, names.mid(0, 8), std::nullopt);
    eight.viewState().search(QStringLiteral("zzz"));
    ASSERT_NE(eight.noMatch(), nullptr);
    EXPECT_EQ(eight.noMatch()->title(), QStringLiteral("Nothing matches \"zzz\""));
    EXPECT_TRUE(eight.pager()->isHidden());
}

// --- export menu

class FakeDialogs : public FileDialogs
{
public:
    std::optional<QString> openFile(const QStringList &) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString &name) override
    {
        suggested = name;
        return savePath;
    }
    std::optional<QString> savePath;
    QString suggested;
};

TableExport twoRows()
{
    return TableExport {QStringLiteral("Sale Invoices"),
                        std::nullopt,
                        {QStringLiteral("Party")},
                        {{QStringLiteral("Asha")}, {QStringLiteral("Ravi")}}};
}

TEST(ExportMenu, SuccessOnlyWhenTheFileWasWritten)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    FakeDialogs dialogs;
    auto *menu = new ExportMenu(
        twoRows, dialogs, [] { return QString(); }, &window);

    menu->choose(QStringLiteral("xlsx"));
    EXPECT_EQ(dialogs.suggested, QStringLiteral("sale-invoices.xlsx"));
    EXPECT_EQ(currentNoticeText(&window), QString()) << "a cancelled save reports nothing";

    QTemporaryDir dir;
    dialogs.savePath = dir.filePath(QStringLiteral("x.xlsx"));
    menu->choose(QStringLiteral("xlsx"));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Exported 2 rows to Excel"));
    EXPECT_TRUE(QFile::exists(*dialogs.savePath));
    EXPECT_EQ(ExportMenu::exportedText(1), QStringLiteral("Exported 1 row to Excel"));
    EXPECT_EQ(ExportMenu::exportedText(0), QStringLiteral("Exported 0 rows to Excel"));
}

TEST(ExportMenu, PrintUsesTheFirmNameAndReportsFailures)
{
    QWidget window;
    window.show();
    FakeDialogs dialogs;
    auto *menu = new ExportMenu(
        twoRows, dialogs, [] { return QStringLiteral("Asha Traders"); }, &window);
    QString job;
    QByteArray printed;
    std::function<void(const QString &)> failLater;
    menu->setPrinter([&](QWidget *, const QByteArray &pdf, const QString &name,
                         std::function<void(const QString &)> onFailed) {
        job = name;
        printed = pdf;
        failLater = std::move(onFailed);
    });
    menu->choose(QStringLiteral("print"));
    EXPECT_EQ(job, QStringLiteral("sale-invoices"));
    EXPECT_TRUE(printed.startsWith("%PDF"));
    EXPECT_EQ(currentNoticeText(&window), QString());
    failLater(QStringLiteral("the printer could not be started"));
    EXPECT_EQ(currentNoticeText(&window),
              QStringLiteral("Could not print: the printer could not be started"));

    menu->setPrinter([](QWidget *, const QByteArray &, const QString &,
                        std::function<void(const QString &)>) { throw std::runtime_error("no printer"); });
    menu->choose(QStringLiteral("print"));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Could not print: no printer"));
}

TEST(PrintPdf, UnreadablePdfOpensNothingAndCancelPrintsNothing)
{
    QWidget window;
    window.show();
    int failures = 0;
    EXPECT_THROW(
        printPdf(&window, QByteArray("not a pdf"), QStringLiteral("x"), [&](const QString &) { ++failures; }),
        std::runtime_error);
    EXPECT_TRUE(window.findChildren<QDialog *>().isEmpty());

    QDialog *dialog = printPdf(&window, buildTablePdf(twoRows(), QStringLiteral("Asha Traders")),
                               QStringLiteral("sale-invoices"), [&](const QString &) { ++failures; });
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QDialog *>().isEmpty());
    EXPECT_EQ(failures, 0);
}

// --- periods

TEST(PeriodFilterBar, CancelledCustomPickChangesNothing)
{
    const PeriodRange start = PeriodRange::of(Period::lastMonth, QDate(2025, 5, 10));
    int calls = 0;
    PeriodFilterBar bar(start, [&](const PeriodRange &) { ++calls; });
    bar.setRangePicker([](QWidget *, const QString &, const QString &, PeriodFilterBar::Picked) {});
    bar.choiceBox()->setCurrentIndex(static_cast<int>(Period::custom));
    Q_EMIT bar.choiceBox()->activated(static_cast<int>(Period::custom));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(bar.choiceBox()->currentIndex(), static_cast<int>(Period::lastMonth));
    EXPECT_EQ(bar.chip()->text(), QStringLiteral("01/04/2025  To  30/04/2025"));

    std::optional<PeriodRange> got;
    PeriodFilterBar picking(start, [&](const PeriodRange &r) { got = r; });
    picking.setRangePicker([](QWidget *, const QString &, const QString &, PeriodFilterBar::Picked picked) {
        picked({QStringLiteral("2025-01-01"), QStringLiteral("2025-01-09")});
    });
    picking.chip()->click();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got,
              (PeriodRange {Period::custom, QStringLiteral("2025-01-01"), QStringLiteral("2025-01-09")}));
}

TEST(CompactRangePicker, AppliedRangeReachesTheBarCancelledDoesNot)
{
    const PeriodRange start = PeriodRange::of(Period::lastMonth, QDate(2025, 5, 10));
    QList<PeriodRange> got;
    PeriodFilterBar bar(start, [&](const PeriodRange &r) { got << r; });
    bar.show();
    auto picker = [&bar] {
        return bar.findChild<CompactRangePicker *>();
    };

    bar.chip()->click();
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->range(), std::make_pair(start.from, start.to));
    picker()->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(got.isEmpty());

    bar.chip()->click();
    ASSERT_NE(picker(), nullptr);
    picker()->applyButton()->click();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first(), (PeriodRange {Period::custom, start.from, start.to}));
}

TEST(CompactRangePicker, ToBeforeFromIsRefused)
{
    CompactRangePicker picker(QStringLiteral("2025-04-10"), QStringLiteral("2025-04-10"));
    EXPECT_TRUE(picker.applyButton()->isEnabled()) << "the same day in both is a range";
    DateField::setPickerForTests(
        [](QWidget *, const QDate &) { return std::optional<QDate>(QDate(2025, 4, 9)); });
    picker.toField()->openPicker();
    DateField::setPickerForTests({});
    EXPECT_FALSE(picker.applyButton()->isEnabled());
    EXPECT_EQ(picker.errorText(), QStringLiteral("\"To\" must be on or after \"From\"."));
    EXPECT_EQ(picker.range().first, QStringLiteral("2025-04-10"));
    EXPECT_EQ(picker.toField()->editor()->text(), QStringLiteral("09/04/2025"));
}

} // namespace

#include "core/api_exception.h"
#include "shared/compact_range_picker.h"
#include "shared/date_field.h"
#include "shared/design/app_colors.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/file_dialogs.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/period_filter_bar.h"
#include "shared/print_pdf.h"
#include "shared/record_table_model.h"
#include "shared/rows_card.h"
#include "shared/table_export.h"
#include "shared/table_pager.h"
#include "shared/table_pdf.h"
#include "shared/table_rows_model.h"
#include "shared/table_view_cubit.h"
#include "support/drawn_icon.h"
#include "support/fake_file_dialogs.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// A record table as a screen writes one: an enum of columns, display texts, raw sort values and a key.
struct Party
{
    QString id;
    QString name;
    double total = 0;
    // Marks the totals row, which the model reports as pinned: it is neither searched nor sorted
    // among the others.
    bool isTotal = false;
};

// Two columns over Party. The text to show and the value to sort by are separate answers, so the
// way a number is formatted cannot affect the order.
class PartyModel : public RecordTableModel<Party>
{
public:
    // columnCount must stay last: it is the number of columns before it, and PartyModelWithActions
    // takes it as the index of its extra column.
    enum Column { name, total, columnCount };

protected:
    int columns() const override { return columnCount; }
    QString heading(int column) const override
    {
        return column == name ? QStringLiteral("Party") : QStringLiteral("Total");
    }
    QString display(const Party &p, int column) const override
    {
        return column == name ? p.name : QString::number(p.total, 'f', 2);
    }
    // Gives the raw double for the total; as texts, 100.00 would come before 20.00.
    QVariant sortValue(const Party &p, int column) const override
    {
        return column == name ? QVariant(p.name) : QVariant(p.total);
    }
    QString searchText(const Party &p) const override { return p.name; }
    // The id decides which record is the same one after a reload, so a record may change its name
    // or its place and still be recognised.
    QVariant key(const Party &p) const override { return p.id; }
    bool numeric(int column) const override { return column == total; }
    bool pinned(const Party &p) const override { return p.isTotal; }
};

// Party i gets the total 10 × i, so its place in the order of totals can be read from its number.
// withTotal adds one more row at the end, which makes n + 1 records.
QList<Party> parties(int n, bool withTotal = false)
{
    QList<Party> out;
    for (int i = 0; i < n; ++i)
        out << Party {QStringLiteral("p%1").arg(i), QStringLiteral("Party %1").arg(i), i * 10.0};
    if (withTotal)
        out << Party {QStringLiteral("total"), QStringLiteral("Total"), 999, true};
    return out;
}

// A table over its own model, with Qt's model checks on both the records and the page.
struct TableFixture
{
    // The records are set before the table is built, so it opens with them. The page checker comes
    // last because it needs the table's own model.
    explicit TableFixture(QList<Party> rows, PagedDataTable::Options options = {})
    {
        model.setRecords(std::move(rows));
        table = std::make_unique<PagedDataTable>(&model, std::move(options));
        pageTester = std::make_unique<QAbstractItemModelTester>(
            table->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Reads only the page now shown, including the pinned row when that page has it.
    QStringList firstColumn() const
    {
        QStringList out;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            out << table->model()->index(r, 0).data().toString();
        return out;
    }

    // Members are destroyed in reverse order, so the checkers and the table go before the model
    // they point to. Moving the model below them would leave them with a pointer to a destroyed
    // object.
    PartyModel model;
    // Exists before the constructor's body runs, so it already watches the first setRecords. Fatal
    // ends the program at the first broken model rule.
    QAbstractItemModelTester recordTester {&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::unique_ptr<PagedDataTable> table;
    std::unique_ptr<QAbstractItemModelTester> pageTester;
};

// --- paged table

TEST(PagedDataTable, PagerAppearsFromElevenRowsAndStaysAfterPickingTen)
{
    TableFixture ten(parties(10), {.searchable = true});
    EXPECT_TRUE(ten.table->pager()->isHidden());
    TableFixture f(parties(11), {.searchable = true});
    PagedDataTable &eleven = *f.table;
    EXPECT_FALSE(eleven.pager()->isHidden());

    // Of Party 0 to Party 10, "party 1" leaves only Party 1 and Party 10. Two rows alone would not
    // bring up the pager; the picked size keeps it there.
    eleven.viewState().pageSize(10);
    eleven.viewState().search(QStringLiteral("party 1"));
    EXPECT_FALSE(eleven.pager()->isHidden()) << "the page size is not 25";
    eleven.viewState().search(QStringLiteral("nobody"));
    EXPECT_FALSE(eleven.noMatch()->isHidden());
    EXPECT_EQ(eleven.noMatch()->title(), QStringLiteral("Nothing matches \"nobody\""));
    // An empty result has no first row, so the range starts at 0 and not at 1.
    EXPECT_EQ(eleven.pager()->rangeLabel(), QStringLiteral("0\u20130 of 0 (filtered)"));
}

TEST(PagedDataTable, HeadingSortsFlipsAndReturnsToFirstPage)
{
    TableFixture f(parties(30));
    PagedDataTable &table = *f.table;
    table.viewState().goTo(1);
    // Emitting the header's signal stands for a click and needs no window on screen.
    Q_EMIT table.tableView()->horizontalHeader()->sectionClicked(PartyModel::total);
    EXPECT_EQ(table.shownPage(), 0);
    EXPECT_EQ(f.firstColumn().first(), QStringLiteral("Party 0")) << "numbers sort numerically";
    // The third row is what tells numbers from texts: the texts 0.00, 10.00, 100.00 would put
    // Party 10 here.
    EXPECT_EQ(f.firstColumn().at(2), QStringLiteral("Party 2"));
    Q_EMIT table.tableView()->horizontalHeader()->sectionClicked(PartyModel::total);
    EXPECT_EQ(f.firstColumn().first(), QStringLiteral("Party 29"));
    EXPECT_EQ(table.tableView()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // An alignment can carry a vertical flag as well, so only the right-hand one is compared.
    EXPECT_EQ(table.model()->index(0, PartyModel::total).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
                  & Qt::AlignRight,
              Qt::AlignRight);
}

// The arrow in the sorted heading points up over the smallest-first order and down over the largest-first
// one, whichever order the table opens in and after the heading flips it.
TEST(PagedDataTable, TheSortArrowPointsTheWayTheRowsAreOrdered)
{
    test::ProgramLook look;
    for (const bool ascending : {true, false}) {
        TableFixture f(parties(3), {.sortColumn = PartyModel::name, .ascending = ascending});
        f.table->resize(600, 300);
        f.table->show();
        QHeaderView *header = f.table->tableView()->horizontalHeader();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.table.get()));
        // The rows have the focus: the headings' own, the first stop of this window, would frame the arrow.
        f.table->tableView()->setFocus();
        EXPECT_EQ(f.firstColumn().first(), ascending ? QStringLiteral("Party 0") : QStringLiteral("Party 2"));
        EXPECT_EQ(test::drawnSortArrow(header, PartyModel::name), ascending ? Qt::UpArrow : Qt::DownArrow)
            << "opened " << (ascending ? "ascending" : "descending");
        // Mouse events go to the header's viewport, which is the widget that receives them. Ten
        // pixels in keeps the click off the section's edge, which a header takes as a grip for
        // resizing.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(PartyModel::name) + 10, header->height() / 2));
        EXPECT_EQ(f.firstColumn().first(), ascending ? QStringLiteral("Party 2") : QStringLiteral("Party 0"));
        EXPECT_EQ(test::drawnSortArrow(header, PartyModel::name), ascending ? Qt::DownArrow : Qt::UpArrow)
            << "flipped from " << (ascending ? "ascending" : "descending");
    }
}

// A table whose last column (the row's buttons) does not sort.
class PartyModelWithActions : public PartyModel
{
public:
    // columnCount is 2, so the added column has the index 2 and columns() has to return 3.
    static constexpr int actions = columnCount;

protected:
    int columns() const override { return columnCount + 1; }
    QString heading(int column) const override
    {
        return column == actions ? QStringLiteral("Actions") : PartyModel::heading(column);
    }
    bool sortable(int column) const override { return column != actions; }
};

// The headings are one Tab stop before the rows: the arrows choose a heading that sorts, Space or Enter sorts
// by it (again: the other way), Down goes on to the rows.
TEST(PagedDataTable, TheHeadingsSortFromTheKeyboard)
{
    PartyModelWithActions model;
    model.setRecords(parties(3));
    PagedDataTable table(&model, {.searchable = true});
    table.resize(600, 300);
    table.show();
    table.activateWindow();
    // Without an active window no widget has the focus, and focusWidget() would hand a null
    // pointer to the key helper below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    QHeaderView *header = table.tableView()->horizontalHeader();
    const auto first = [&] { return table.model()->index(0, PartyModel::name).data().toString(); };
    // Each key goes to whatever has the focus at that moment, so a wrong move of the focus also
    // upsets the steps after it.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    };

    table.searchBox()->setFocus();
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), header) << "Tab from the search box reaches the headings";
    // A frame in the accent colour shows the chosen heading.
    const auto framed = [&](int section) {
        // The header is drawn into an image and a single pixel is read, half way down and 2 pixels
        // in from the section's left edge, where the side of the frame runs.
        const QImage drawn = header->grab().toImage();
        return drawn.pixelColor(header->sectionViewportPosition(section) + 2, header->height() / 2)
            == AppColors::primary();
    };
    EXPECT_TRUE(framed(PartyModel::name));
    EXPECT_FALSE(framed(PartyModel::total));
    key(Qt::Key_Space);
    EXPECT_EQ(header->sortIndicatorSection(), PartyModel::name);
    EXPECT_EQ(first(), QStringLiteral("Party 0"));
    key(Qt::Key_Space);
    EXPECT_EQ(first(), QStringLiteral("Party 2")) << "the same heading again sorts the other way";

    key(Qt::Key_Right);
    EXPECT_TRUE(framed(PartyModel::total));
    EXPECT_FALSE(framed(PartyModel::name));
    // A newly chosen column starts ascending, although the name column was left descending.
    key(Qt::Key_Return);
    EXPECT_EQ(header->sortIndicatorSection(), PartyModel::total);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    key(Qt::Key_Right); // the actions heading does not sort: the choice stays on "Total"
    // Enter on the keypad is a different key from Return. That it turns Total to descending shows
    // both that it is accepted and that the Right before it did not move the choice.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(header->sortIndicatorSection(), PartyModel::total);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(first(), QStringLiteral("Party 2"));
    key(Qt::Key_Left);
    key(Qt::Key_Space);
    EXPECT_EQ(header->sortIndicatorSection(), PartyModel::name);

    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), table.tableView());
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), header) << "Shift+Tab from the rows goes back to the headings";

    TableFixture kept(parties(3), {.keepOrder = true});
    EXPECT_EQ(kept.table->tableView()->horizontalHeader()->focusPolicy(), Qt::NoFocus)
        << "a table kept in its given order has no headings to sort by";
}

TEST(PagedDataTable, PageBeyondTheEndIsClampedAndTotalsStayOnTheLastPage)
{
    // There are 31 records, but the range counts 30: the totals row comes after rows 26 to 30 and
    // is not numbered.
    TableFixture f(parties(30, true));
    PagedDataTable &table = *f.table;
    table.viewState().goTo(7);
    EXPECT_EQ(table.pager()->pageLabel(), QStringLiteral("Page 2 of 2"));
    EXPECT_EQ(f.firstColumn().last(), QStringLiteral("Total"));
    EXPECT_EQ(table.pager()->rangeLabel(), QStringLiteral("26\u201330 of 30"));
    table.viewState().goTo(0);
    EXPECT_FALSE(f.firstColumn().contains(QStringLiteral("Total")));
    // The totals row has this very word as its name, but pinned rows are not searched. With no
    // ordinary row left, it is not shown either.
    table.viewState().search(QStringLiteral("total"));
    EXPECT_EQ(table.model()->rowCount(), 0) << "no totals row without matching rows";
}

TEST(PagedDataTable, KeepOrderShowsEverythingAsGiven)
{
    // A search box and a sort column are asked for as well, to show that keepOrder overrules both.
    // The 40 parties and the totals row stand together on one page.
    TableFixture f(parties(40, true), {.searchable = true, .sortColumn = 1, .keepOrder = true});
    PagedDataTable &table = *f.table;
    EXPECT_EQ(table.searchBox(), nullptr);
    EXPECT_TRUE(table.pager()->isHidden());
    EXPECT_EQ(table.model()->rowCount(), 41);
    EXPECT_EQ(f.firstColumn().first(), QStringLiteral("Party 0"));
    EXPECT_EQ(f.firstColumn().last(), QStringLiteral("Total"));
    EXPECT_EQ(table.tableView()->horizontalHeader()->sortIndicatorSection(), -1);
}

// A reload (new records from the server) keeps what the user set up: the search box and its query, the
// sort, the page, the focus, and the selected record when it still exists.
TEST(PagedDataTable, ReloadKeepsSearchSortPageSelectionAndFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The layout makes the window the table's parent, while the fixture owns the table too.
    // Declared after the window, the fixture is destroyed first and the table takes itself off its
    // parent; in the other order it would be deleted twice.
    TableFixture f(parties(80), {.searchable = true});
    layout->addWidget(f.table.get());
    window.resize(800, 900);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    PagedDataTable &table = *f.table;
    QLineEdit *box = table.searchBox();
    QTableView *view = table.tableView();

    QTest::keyClicks(box, QStringLiteral("party"));
    EXPECT_EQ(table.viewState().state().query, QString()) << "keys are taken on the next turn of the loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(table.viewState().state().query, QStringLiteral("party"));
    table.viewState().sort(PartyModel::total);
    table.viewState().sort(PartyModel::total); // descending
    // With the largest total first, page 0 holds Party 79 to Party 55 and page 1 starts at Party
    // 54, so row 3 is Party 51.
    table.viewState().goTo(1);
    view->setFocus();
    view->setCurrentIndex(table.model()->index(3, 0));
    const QString selected = view->currentIndex().data().toString();
    ASSERT_EQ(selected, QStringLiteral("Party 51"));

    // The reload drops one record before the selected one and renames another; the rest stay.
    QList<Party> fresh = parties(80);
    // Without Party 79, page 1 starts at Party 53 and Party 51 moves from row 3 to row 2. The new
    // name given to record 60 still contains "party"; if it did not, the filter would drop it and
    // the page would shift once more.
    fresh.removeAt(79);
    fresh[60].name = QStringLiteral("Renamed party");
    f.model.setRecords(fresh);

    EXPECT_EQ(box->text(), QStringLiteral("party"));
    EXPECT_EQ(table.viewState().state().query, QStringLiteral("party"));
    EXPECT_EQ(table.shownPage(), 1);
    EXPECT_FALSE(table.viewState().state().ascending);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(view->currentIndex().data().toString(), QStringLiteral("Party 51"))
        << "the record moved up a row and is still the selected one";
    EXPECT_TRUE(view->selectionModel()->isRowSelected(view->currentIndex().row()));
    // currentRecord is an index into the model's records, not a row of the page, so it can be used
    // on records() whatever the sort and the page are.
    EXPECT_EQ(f.model.records().at(table.currentRecord()).id, QStringLiteral("p51"));
    EXPECT_EQ(f.firstColumn().at(0), QStringLiteral("Party 53"));

    // A sort of the same rows moves the selection with its record.
    table.viewState().goTo(0);
    // Seventeen names contain a 5, so the whole result fits on one page. The order is still
    // descending and Party 75 is on top; the flip to ascending takes it to the last row, 16.
    table.viewState().search(QStringLiteral("party 5"));
    view->setCurrentIndex(table.model()->index(0, 0));
    const QString top = view->currentIndex().data().toString();
    table.viewState().sort(PartyModel::total);
    EXPECT_EQ(view->currentIndex().data().toString(), top);
    EXPECT_NE(view->currentIndex().row(), 0);

    // A record that went away lets the selection go.
    QList<Party> fewer = f.model.records();
    // With its key gone the selection has no record to follow. It must be cleared and not passed
    // on to the row that moves into its place.
    fewer.removeIf([&top](const Party &p) { return p.name == top; });
    f.model.setRecords(fewer);
    EXPECT_FALSE(view->currentIndex().isValid());
    EXPECT_EQ(table.currentRecord(), -1);

    // Other records in the same places: the page shows the new ones.
    QList<Party> others = f.model.records();
    // The new ids make these other records by key, while the lower-case names still match the
    // query. The number of rows stays the same, so dataChanged is what tells the view to draw the
    // new texts.
    for (Party &p : others) {
        p.id += QStringLiteral("-new");
        p.name.replace(QStringLiteral("Party"), QStringLiteral("party"));
    }
    const QString before = f.firstColumn().first();
    QSignalSpy repaint(table.model(), &QAbstractItemModel::dataChanged);
    f.model.setRecords(others);
    EXPECT_EQ(f.firstColumn().first(), before.toLower());
    EXPECT_FALSE(repaint.isEmpty()) << "the view is told that its rows show other records";
}

TEST(PagedDataTable, ActivatingARowNamesItsRecordAndExportTakesTheSearchedRows)
{
    TableFixture f(parties(40, true), {.searchable = true, .sortColumn = 1, .ascending = false});
    PagedDataTable &table = *f.table;
    QSignalSpy activated(&table, &PagedDataTable::rowActivated);
    // Thirteen names contain a 3: 3, 13, 23 and 30 to 39. With the largest total first, row 1 is
    // Party 38.
    table.viewState().search(QStringLiteral("party 3"));
    Q_EMIT table.tableView()->activated(table.model()->index(1, 0));
    ASSERT_EQ(activated.size(), 1);
    // The signal carries the index among the model's records, here 38, and not the row that was
    // activated, which is 1.
    EXPECT_EQ(f.model.records().at(activated.at(0).at(0).toInt()).name, QStringLiteral("Party 38"));

    const TableExport data = table.exportRows(QStringLiteral("Parties"));
    EXPECT_EQ(data.headers, (QStringList {QStringLiteral("Party"), QStringLiteral("Total")}));
    ASSERT_EQ(data.rows.size(), 14) << "13 rows with both terms, on every page, then the totals row";
    // The total is exported as the number 390.0 and not as the shown text 390.00.
    EXPECT_EQ(data.rows.first(), (QVariantList {QStringLiteral("Party 39"), 390.0}));
    EXPECT_EQ(data.rows.last().first(), QStringLiteral("Total"));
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
    // The cast is unchecked, so this helper fits only cards whose rows were made by labels().
    for (auto *w : card.shownRows())
        out << static_cast<QLabel *>(w)->text();
    return out;
}

TEST(RowsCard, EmptyShowsOnlyTheEmptyState)
{
    // A sort column is named although there are no rows; it must not bring up the tool bar.
    RowsCard card(
        {}, [] { return new QLabel(QStringLiteral("No godowns yet")); }, QStringList {},
        RowsCard::SortColumns {{QStringLiteral("Name"), {}}});
    EXPECT_TRUE(card.showsEmpty());
    EXPECT_EQ(card.toolBar(), nullptr);
    EXPECT_TRUE(card.pager()->isHidden());
    EXPECT_TRUE(card.shownRows().isEmpty());
}

TEST(RowsCard, SortsByFirstNameThenByChoiceAndDirection)
{
    const QStringList names {QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma")};
    // Values in a sort column belong to the rows by position. Stock has two values for three rows:
    // beta 5, Alpha 1 and nothing for gamma.
    RowsCard card(labels(names), {}, names,
                  RowsCard::SortColumns {{QStringLiteral("Name"), {names[0], names[1], names[2]}},
                                         {QStringLiteral("Stock"), {5, 1}}});
    EXPECT_EQ(shownTexts(card),
              (QStringList {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    card.sortBox()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, the signal for a choice made by the user, so the
    // test emits it itself.
    Q_EMIT card.sortBox()->activated(1);
    // By stock the order is Alpha 1, beta 5, gamma without a value, the same as by name. The flip
    // below tells the two apart: by name, descending would put gamma first.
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

    // Eight rows are too few for a pager, and a search without a match must not bring it up.
    RowsCard eight(labels(names.mid(0, 8)), {}, names.mid(0, 8), std::nullopt);
    eight.viewState().search(QStringLiteral("zzz"));
    ASSERT_NE(eight.noMatch(), nullptr);
    EXPECT_EQ(eight.noMatch()->title(), QStringLiteral("Nothing matches \"zzz\""));
    EXPECT_TRUE(eight.pager()->isHidden());
}

// Rows handed in by key after a reload keep their controls (and the focus inside them), the search, the
// sort and the page; a new key gets a new control and a key that went away loses its control.
TEST(RowsCard, KeyedRowsKeepTheirControlsAndTheViewAcrossReloads)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The window owns the card through its layout, so the test does not delete it.
    auto *card = new RowsCard({}, [] { return new QLabel(QStringLiteral("No godowns yet")); });
    layout->addWidget(card);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(card->showsEmpty());

    int made = 0;
    auto load = [&](const QStringList &names) {
        // The same list serves as keys, search texts and sort values; all three belong to a row by
        // position.
        card->setRows(
            names,
            [&](int i, QWidget *existing) -> QWidget * {
                // For a new key existing is null, and qobject_cast passes the null on, so the code
                // goes on to make a control. A control that exists is updated in place and handed
                // back.
                if (auto *edit = qobject_cast<QLineEdit *>(existing)) {
                    edit->setPlaceholderText(names.at(i));
                    return edit;
                }
                ++made;
                auto *edit = new QLineEdit;
                // The object name is set only here, while the placeholder is renewed on each load,
                // so it tells later which key a kept control was made for.
                edit->setObjectName(names.at(i));
                edit->setPlaceholderText(names.at(i));
                return edit;
            },
            names,
            RowsCard::SortColumns {{QStringLiteral("Name"), QVariantList(names.begin(), names.end())}});
    };
    QStringList names;
    // Padding to two digits makes the order of the texts equal to the order of the numbers.
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("godown %1").arg(i, 2, 10, QLatin1Char('0'));
    load(names);
    EXPECT_FALSE(card->showsEmpty());
    EXPECT_EQ(made, 30);
    // Twelve rows match: 01, 10 to 19 and 21. Descending they begin 21, 19, 18, 17, so index 3 is
    // godown 17.
    QTest::keyClicks(card->searchBox(), QStringLiteral("godown 1"));
    card->directionButton()->click();
    auto *focused = card->shownRows().at(3);
    focused->setFocus();
    ASSERT_EQ(focused->objectName(), QStringLiteral("godown 17"));

    // This removes godown 19, one of the rows that match. The added 1x sorts between 21 and 18, so
    // godown 17 stays fourth.
    names.removeAt(19);
    names << QStringLiteral("godown 1x");
    load(names);
    EXPECT_EQ(made, 31) << "only the new key gets a new control";
    EXPECT_EQ(card->searchBox()->text(), QStringLiteral("godown 1"));
    EXPECT_EQ(card->directionButton()->toolTip(), QStringLiteral("Descending"));
    EXPECT_EQ(QApplication::focusWidget(), focused);
    QStringList shown;
    for (auto *w : card->shownRows())
        shown << w->objectName();
    EXPECT_EQ(shown.mid(0, 4),
              (QStringList {QStringLiteral("godown 21"), QStringLiteral("godown 1x"),
                            QStringLiteral("godown 18"), QStringLiteral("godown 17")}));
    EXPECT_FALSE(shown.contains(QStringLiteral("godown 19")));

    load({});
    EXPECT_TRUE(card->showsEmpty());
    EXPECT_TRUE(card->shownRows().isEmpty());
}

// --- export menu

using FakeDialogs = orvane::test::FakeFileDialogs;

// The title also supplies the suggested file name: "Sale Invoices" becomes sale-invoices.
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

    // savePath is not set yet, which stands for a save that the user cancels after the name was
    // suggested.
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
    // Kept so that the failure can be reported after choose() has returned, as happens when a
    // printer fails to start later.
    std::function<void(const QString &)> failLater;
    menu->setPrinter([&](QWidget *, const QByteArray &pdf, const QString &name,
                         std::function<void(const QString &)> onFailed) {
        job = name;
        printed = pdf;
        failLater = std::move(onFailed);
    });
    menu->choose(QStringLiteral("print"));
    EXPECT_EQ(job, QStringLiteral("sale-invoices"));
    ASSERT_TRUE(printed.startsWith("%PDF"));
    // The firm's name is printed on the page: read the PDF's text back.
    QTemporaryDir dir;
    // Text in a PDF is usually compressed or encoded, so looking for the name in the raw bytes
    // would prove nothing.
    QFile file(dir.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(printed);
    // Closing writes out what is still buffered, so the other process reads a complete file.
    file.close();
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed";
    QProcess extract;
    // The "-" makes pdftotext write to its standard output, which is read below, instead of to a
    // file.
    extract.start(pdftotext, {file.fileName(), QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(30000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Asha Traders"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ravi"))) << text.toStdString();
    EXPECT_EQ(currentNoticeText(&window), QString());
    failLater(QStringLiteral("the printer could not be started"));
    EXPECT_EQ(currentNoticeText(&window),
              QStringLiteral("Could not print: the printer could not be started"));

    // The second way to fail is an exception from the printer itself. It has to end in the same
    // kind of notice as the callback.
    menu->setPrinter([](QWidget *, const QByteArray &, const QString &,
                        std::function<void(const QString &)>) { throw std::runtime_error("no printer"); });
    menu->choose(QStringLiteral("print"));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Could not print: no printer"));
}

TEST(ExportMenu, AFailedExportIsToldAndReportsNoSuccess)
{
    QWidget window;
    window.show();
    FakeDialogs dialogs;
    dialogs.savePath = QStringLiteral("/nonexistent-folder-for-export/x.xlsx");
    auto *menu = new ExportMenu(
        twoRows, dialogs, [] { return QString(); }, &window);
    menu->choose(QStringLiteral("xlsx"));
    // Only the start is compared. It names the file without its folder.
    EXPECT_TRUE(
        currentNoticeText(&window).startsWith(QStringLiteral("Could not export: Could not write x.xlsx")))
        << currentNoticeText(&window).toStdString();

    // The save path still leads to a folder that does not exist, yet the notice carries the text
    // of the exception: the failure to get the rows is the one reported.
    auto *failing =
        new ExportMenu([]() -> TableExport { throw ApiException(QStringLiteral("Session expired")); },
                       dialogs, [] { return QString(); }, &window);
    failing->choose(QStringLiteral("xlsx"));
    EXPECT_EQ(currentNoticeText(&window), QStringLiteral("Could not export: Session expired"));
}

TEST(PrintPdf, UnreadablePdfOpensNothingAndCancelPrintsNothing)
{
    QWidget window;
    window.show();
    int failures = 0;
    // The exception is the only report of an unreadable PDF. The callback must not run as well,
    // which the count of 0 at the end checks for both calls.
    EXPECT_THROW(
        printPdf(&window, QByteArray("not a pdf"), QStringLiteral("x"), [&](const QString &) { ++failures; }),
        std::runtime_error);
    EXPECT_TRUE(window.findChildren<QDialog *>().isEmpty());

    QDialog *dialog = printPdf(&window, buildTablePdf(twoRows(), QStringLiteral("Asha Traders")),
                               QStringLiteral("sale-invoices"), [&](const QString &) { ++failures; });
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->reject();
    // A dialog removed with deleteLater lives until its deferred delete is delivered. No event
    // loop is running here, so the test delivers it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QDialog *>().isEmpty());
    EXPECT_EQ(failures, 0);
}

// --- periods

TEST(PeriodFilterBar, CancelledCustomPickChangesNothing)
{
    // Counted from 10 May 2025, last month is 1 to 30 April.
    const PeriodRange start = PeriodRange::of(Period::lastMonth, QDate(2025, 5, 10));
    int calls = 0;
    PeriodFilterBar bar(start, [&](const PeriodRange &) { ++calls; });
    // A picker that never calls its Picked callback stands for one that was cancelled.
    bar.setRangePicker([](QWidget *, const QString &, const QString &, PeriodFilterBar::Picked) {});
    bar.choiceBox()->setCurrentIndex(static_cast<int>(Period::custom));
    Q_EMIT bar.choiceBox()->activated(static_cast<int>(Period::custom));
    EXPECT_EQ(calls, 0);
    // The box had already moved to the custom entry. With no range picked it has to go back, or it
    // would no longer match the range in force.
    EXPECT_EQ(bar.choiceBox()->currentIndex(), static_cast<int>(Period::lastMonth));
    EXPECT_EQ(bar.chip()->text(), QStringLiteral("01/04/2025  To  30/04/2025"));

    std::optional<PeriodRange> got;
    PeriodFilterBar picking(start, [&](const PeriodRange &r) { got = r; });
    picking.setRangePicker([](QWidget *, const QString &, const QString &, PeriodFilterBar::Picked picked) {
        picked({QStringLiteral("2025-01-01"), QStringLiteral("2025-01-09")});
    });
    // The chip opens the picker directly, without a choice in the box.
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
    // Looked up anew each time, because a closed picker is deleted and a pointer kept from the
    // first click would dangle.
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
    // The dates are applied unchanged and still equal last month's, but the result becomes a
    // custom period.
    picker()->applyButton()->click();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first(), (PeriodRange {Period::custom, start.from, start.to}));
}

TEST(CompactRangePicker, ToBeforeFromIsRefused)
{
    CompactRangePicker picker(QStringLiteral("2025-04-10"), QStringLiteral("2025-04-10"));
    EXPECT_TRUE(picker.applyButton()->isEnabled()) << "the same day in both is a range";
    // The replacement is set on DateField as a whole and not on this field, so it is taken away
    // right after use; otherwise later tests in the same run would be given 9 April too.
    DateField::setPickerForTests(
        [](QWidget *, const QDate &) { return std::optional<QDate>(QDate(2025, 4, 9)); });
    picker.toField()->openPicker();
    DateField::setPickerForTests({});
    EXPECT_FALSE(picker.applyButton()->isEnabled());
    EXPECT_EQ(picker.errorText(), QStringLiteral("\"To\" must be on or after \"From\"."));
    EXPECT_EQ(picker.range().first, QStringLiteral("2025-04-10"));
    // The day that was refused stays in the field, one day before "From", next to the error; it is
    // Apply that is blocked.
    EXPECT_EQ(picker.toField()->editor()->text(), QStringLiteral("09/04/2025"));
}

} // namespace

#include "shared/selection_cubit.h"
#include "shared/table_view_cubit.h"
#include "shared/value_cubit.h"
#include "shared/visible_rows.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

TableRowData row(const QString &search, QVariantList sortValues, bool pinned = false)
{
    TableRowData r;
    r.cells = QStringList {search};
    r.searchText = search;
    r.sortValues = std::move(sortValues);
    r.pinned = pinned;
    return r;
}

QStringList names(const QList<TableRowData> &rows, const std::vector<int> &idx)
{
    QStringList out;
    for (int i : idx)
        out << rows.at(i).searchText;
    return out;
}

TableViewState sortedBy(int column, bool ascending, const QString &query = {})
{
    TableViewState s;
    s.sortColumn = column;
    s.ascending = ascending;
    s.query = query;
    return s;
}

// --- filtering and ordering

TEST(VisibleRows, SearchNeedsEveryTermInAnyOrder)
{
    const QList<TableRowData> rows {row(QStringLiteral("Asha Traders Pune"), {}),
                                    row(QStringLiteral("Pune Steel"), {}),
                                    row(QStringLiteral("Total"), {}, true)};
    TableViewState s;
    s.query = QStringLiteral("   ");
    EXPECT_EQ(names(rows, visibleRows(rows, s)),
              (QStringList {QStringLiteral("Asha Traders Pune"), QStringLiteral("Pune Steel")}));
    s.query = QStringLiteral("PUNE  asha");
    EXPECT_EQ(names(rows, visibleRows(rows, s)), QStringList {QStringLiteral("Asha Traders Pune")});
    s.query = QStringLiteral("total");
    EXPECT_TRUE(visibleRows(rows, s).empty()) << "pinned rows are never searched";
}

TEST(VisibleRows, NumbersNumericallyTextsWithoutCaseNonesLastBothWays)
{
    const QList<TableRowData> rows {row(QStringLiteral("a"), {10, QStringLiteral("beta")}),
                                    row(QStringLiteral("b"), {2, QStringLiteral("Alpha")}),
                                    row(QStringLiteral("c"), {QVariant(), QVariant()}),
                                    row(QStringLiteral("d"), {2.5}), row(QStringLiteral("e"), {})};
    const auto asc = names(rows, visibleRows(rows, sortedBy(0, true)));
    const auto desc = names(rows, visibleRows(rows, sortedBy(0, false)));
    EXPECT_EQ(asc.mid(0, 3), (QStringList {QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("a")}));
    EXPECT_EQ(desc.mid(0, 3), (QStringList {QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b")}));
    for (const auto &order : {asc, desc}) {
        EXPECT_TRUE(order.mid(3).contains(QStringLiteral("c")));
        EXPECT_TRUE(order.mid(3).contains(QStringLiteral("e")));
    }
    const auto texts = names(rows, visibleRows(rows, sortedBy(1, true)));
    EXPECT_EQ(texts.mid(0, 2), (QStringList {QStringLiteral("b"), QStringLiteral("a")}));
}

TEST(VisibleRows, CellComparison)
{
    EXPECT_LT(compareCells(QVariant(2), QVariant(10.0)), 0);
    EXPECT_LT(compareCells(QVariant(QStringLiteral("10")), QVariant(QStringLiteral("9"))), 0);
    EXPECT_LT(compareCells(QVariant(10), QVariant(QStringLiteral("9"))), 0)
        << "a number and a text compare as texts";
    EXPECT_LT(compareCells(QVariant(QDate(2024, 1, 2)), QVariant(QDate(2024, 1, 10))), 0);
    EXPECT_LT(compareCells(QVariant(QStringLiteral("ab")), QVariant(QStringLiteral("ABC"))), 0);
    EXPECT_GT(compareCells(QVariant(), QVariant(1)), 0);
    EXPECT_EQ(compareCells(QVariant(), QVariant()), 0);
}

TEST(VisibleRows, LargeGeneratedListFiltersAndSorts)
{
    QList<TableRowData> rows;
    for (int i = 0; i < 5000; ++i)
        rows << row(QStringLiteral("item %1 %2").arg(i).arg(i % 7 == 0 ? QStringLiteral("seven") : QString()),
                    {double((i * 7919) % 5000)});
    PreparedRows prepared(rows);
    auto s = sortedBy(0, false, QStringLiteral("SEVEN"));
    const auto idx = prepared.visible(s);
    EXPECT_EQ(idx.size(), 715u);
    for (size_t k = 1; k < idx.size(); ++k)
        EXPECT_GE(rows.at(idx[k - 1]).sortValues[0].toDouble(), rows.at(idx[k]).sortValues[0].toDouble());
}

// --- paging

TEST(Paging, ClampsThePageAndCountsAtLeastOne)
{
    auto p = pageSlice(30, 7, 25);
    EXPECT_EQ(p.pageCount, 2);
    EXPECT_EQ(p.shownPage, 1);
    EXPECT_EQ(p.begin, 25);
    EXPECT_EQ(p.end, 30);
    p = pageSlice(0, 3, 25);
    EXPECT_EQ(p.pageCount, 1);
    EXPECT_EQ(p.shownPage, 0);
    EXPECT_EQ(p.end, 0);
}

// --- the view holder

TEST(TableViewCubit, OperationsFollowTheTable)
{
    auto cubit = std::make_shared<TableViewCubit>(std::nullopt, true);
    int published = 0;
    QObject::connect(cubit.get(), &HolderBase::changed, cubit.get(), [&] { ++published; });

    cubit->goTo(3);
    cubit->sort(2);
    EXPECT_EQ(cubit->state().sortColumn, 2);
    EXPECT_TRUE(cubit->state().ascending);
    EXPECT_EQ(cubit->state().page, 0);
    cubit->goTo(4);
    cubit->sort(2);
    EXPECT_FALSE(cubit->state().ascending) << "the current column flips";
    EXPECT_EQ(cubit->state().page, 0);
    cubit->sortBy(2);
    EXPECT_TRUE(cubit->state().ascending);
    cubit->flipDirection();
    EXPECT_FALSE(cubit->state().ascending);
    cubit->goTo(-5);
    EXPECT_EQ(cubit->state().page, 0);
    cubit->pageSize(10);
    EXPECT_EQ(cubit->state().pageSize, 10);
    cubit->search(QStringLiteral("x"));
    EXPECT_EQ(cubit->state().query, QStringLiteral("x"));
    const int before = published;
    cubit->search(QStringLiteral("x"));
    EXPECT_EQ(published, before) << "an equal state is not published";
}

TEST(SmallHolders, SelectionKeepsOrderAndValueSets)
{
    auto sel =
        std::make_shared<SelectionCubit<QString>>(QList<QString> {QStringLiteral("a"), QStringLiteral("b")});
    sel->toggle(QStringLiteral("a"));
    EXPECT_EQ(sel->state(), QList<QString> {QStringLiteral("b")});
    sel->toggle(QStringLiteral("a"));
    EXPECT_EQ(sel->state(), (QList<QString> {QStringLiteral("b"), QStringLiteral("a")}));

    auto value = std::make_shared<ValueCubit<std::pair<QString, QString>>>(
        std::pair {QStringLiteral("1"), QStringLiteral("2")});
    value->set({QStringLiteral("1"), QStringLiteral("3")});
    EXPECT_EQ(value->state().second, QStringLiteral("3"));
}

} // namespace

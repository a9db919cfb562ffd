/*
 * Checks how table rows are filtered, ordered and paged and how the small state holders behave,
 * without building a widget. Rows go in as a search text plus one sort value per column;
 * visibleRows and PreparedRows give back indices into that list, which a helper turns into names
 * so that an expectation reads as an order of rows. PreparedRows is also checked against a fresh
 * calculation, because its answer may build on the calls made before it. The holders are driven
 * through their methods and read back through state().
 */
#include "shared/folded_texts.h"
#include "shared/selection_cubit.h"
#include "shared/table_view_cubit.h"
#include "shared/value_cubit.h"
#include "shared/visible_rows.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// The position in sortValues is the column number, so a list shorter than the table leaves its
// last columns without a value.
TableRowData row(const QString &search, QVariantList sortValues, bool pinned = false)
{
    TableRowData r;
    r.searchText = search;
    r.sortValues = std::move(sortValues);
    r.pinned = pinned;
    return r;
}

// The indices must be valid for rows, as QList::at accepts none outside the list. Their order is
// kept, so the result shows the sorting as well as the filtering.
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
    // Blanks alone hold no term, so both ordinary rows match; the pinned row is left out here too.
    s.query = QStringLiteral("   ");
    EXPECT_EQ(names(rows, visibleRows(rows, s)),
              (QStringList {QStringLiteral("Asha Traders Pune"), QStringLiteral("Pune Steel")}));
    // Pune Steel has "pune" but not "asha" and drops out; the double blank must not count as an
    // empty third term that changes the result.
    s.query = QStringLiteral("PUNE  asha");
    EXPECT_EQ(names(rows, visibleRows(rows, s)), QStringList {QStringLiteral("Asha Traders Pune")});
    s.query = QStringLiteral("total");
    EXPECT_TRUE(visibleRows(rows, s).empty()) << "pinned rows are never searched";
}

TEST(VisibleRows, NumbersNumericallyTextsWithoutCaseNonesLastBothWays)
{
    // Row c holds null values and row e holds none at all; both count as having no value. Row d
    // has no second value, so in column 1 only b and a have texts to order.
    const QList<TableRowData> rows {row(QStringLiteral("a"), {10, QStringLiteral("beta")}),
                                    row(QStringLiteral("b"), {2, QStringLiteral("Alpha")}),
                                    row(QStringLiteral("c"), {QVariant(), QVariant()}),
                                    row(QStringLiteral("d"), {2.5}), row(QStringLiteral("e"), {})};
    const auto asc = names(rows, visibleRows(rows, sortedBy(0, true)));
    const auto desc = names(rows, visibleRows(rows, sortedBy(0, false)));
    EXPECT_EQ(asc.mid(0, 3), (QStringList {QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("a")}));
    EXPECT_EQ(desc.mid(0, 3), (QStringList {QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b")}));
    // c and e tie, so their order between themselves is left open. They must follow the other rows
    // in both directions, which a plain reversal of the ascending order would break.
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
    // With case folded the shorter text starts the longer one, "ab" against "abc", and comes
    // first.
    EXPECT_LT(compareCells(QVariant(QStringLiteral("ab")), QVariant(QStringLiteral("ABC"))), 0);
    EXPECT_GT(compareCells(QVariant(), QVariant(1)), 0);
    EXPECT_EQ(compareCells(QVariant(), QVariant()), 0);
}

TEST(VisibleRows, LargeGeneratedListFiltersAndSorts)
{
    QList<TableRowData> rows;
    // 7919 shares no factor with 5000, so the sort values are a shuffle of 0 to 4999 without
    // duplicates.
    for (int i = 0; i < 5000; ++i)
        rows << row(QStringLiteral("item %1 %2").arg(i).arg(i % 7 == 0 ? QStringLiteral("seven") : QString()),
                    {double((i * 7919) % 5000)});
    PreparedRows prepared(rows);
    auto s = sortedBy(0, false, QStringLiteral("SEVEN"));
    const auto idx = prepared.visible(s);
    // The multiples of 7 from 0 to 4998 are 4998 / 7 + 1 = 715 rows.
    EXPECT_EQ(idx.size(), 715u);
    for (size_t k = 1; k < idx.size(); ++k)
        EXPECT_GE(rows.at(idx[k - 1]).sortValues[0].toDouble(), rows.at(idx[k]).sortValues[0].toDouble());
}

TEST(VisibleRows, MixedColumnsHaveOneConsistentOrder)
{
    // Numbers beside texts compare as texts throughout, so the order is a true order (no cycles).
    const QList<TableRowData> rows {
        row(QStringLiteral("a"), {10}), row(QStringLiteral("b"), {QStringLiteral("9")}),
        row(QStringLiteral("c"), {2}), row(QStringLiteral("d"), {QStringLiteral("Ab")})};
    // As texts 10, 2, 9, ab gives a, c, b, d. Choosing the comparison pair by pair could go in a
    // circle: 2 < 10 as numbers, but 10 < "1a" and "1a" < 2 as texts.
    EXPECT_EQ(
        names(rows, visibleRows(rows, sortedBy(0, true))),
        (QStringList {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("d")}));
}

TEST(FoldedTexts, SearchAndOrderAcrossLatin1AndOtherScripts)
{
    FoldedTexts texts;
    // The rows mix texts that fit Latin-1 with ones that do not. Row 2 changes sides when folded:
    // the micro sign is U+00B5, but its folded form U+03BC lies outside Latin-1.
    for (const char16_t *t : {u"ÉCOLE Pune", u"Straße", u"µ Traders", u"नमस्ते Traders", u"École", u"Zeta"})
        texts.append(QStringView(t));
    auto has = [&texts](int row, const char16_t *term) {
        return texts.contains(row, FoldedTexts::Term::of(QStringView(term)));
    };
    EXPECT_TRUE(has(0, u"école"));
    EXPECT_TRUE(has(0, u"PUNE"));
    EXPECT_FALSE(has(0, u"नम"));
    EXPECT_TRUE(has(2, u"Μ")) << "the micro sign folds like Greek mu";
    EXPECT_TRUE(has(3, u"नमस"));
    EXPECT_TRUE(has(3, u"TRADERS"));
    EXPECT_FALSE(has(1, u"strasse")) << "simple folding keeps ß";
    EXPECT_LT(texts.compare(4, 0), 0) << "a text that starts another comes first";
    // The z of row 5 is U+007A, below U+0928 at the start of row 3; that in turn is above the
    // U+03BC that row 2 folds to.
    EXPECT_LT(texts.compare(5, 3), 0) << "Latin-1 against UTF-16 by code unit";
    EXPECT_GT(texts.compare(3, 2), 0);
    EXPECT_EQ(texts.compare(1, 1), 0);
}

// The kept results (a narrower query filters the last one, a flipped sort reverses the last order) must
// equal the rows worked out from scratch after any sequence of changes.
TEST(VisibleRows, KeptResultsMatchWorkingFromScratch)
{
    QList<TableRowData> rows;
    for (int i = 0; i < 400; ++i) {
        // Every thirteenth amount is null and the others repeat. As nulls stay last in both
        // directions, a kept order cannot be flipped by reversing all of it.
        const QVariant amount = i % 13 == 0 ? QVariant() : QVariant(double((i * 37) % 101));
        rows << row(QStringLiteral("Party %1 %2")
                        .arg(i)
                        .arg(i % 3 ? QStringLiteral("pune") : QStringLiteral("Surat")),
                    {amount, QStringLiteral("N%1").arg((i * 7) % 50)}, i == 399);
    }
    PreparedRows prepared(rows);
    // The steps run on one object, so their order matters: the query narrows down to "pune 1", the
    // direction flips, the query widens to "pune", then query and column change together, and at
    // the end the sort is dropped.
    const struct
    {
        const char *query;
        std::optional<int> column;
        bool ascending;
    } steps[] = {{"", 0, true},
                 {"p", 0, true},
                 {"pu", 0, true},
                 {"pune 1", 0, true},
                 {"pune 1", 0, false},
                 {"pune", 0, false},
                 {"surat", 1, true},
                 {"surat 2", 1, false},
                 {"", 1, false},
                 {"", std::nullopt, true},
                 {"party 39", std::nullopt, true}};
    for (const auto &step : steps) {
        TableViewState s;
        s.query = QString::fromLatin1(step.query);
        s.sortColumn = step.column;
        s.ascending = step.ascending;
        const std::vector<int> kept = prepared.visible(s);
        std::vector<int> fresh = prepared.filterAndSort(s);
        ASSERT_EQ(kept.size(), fresh.size()) << step.query;
        // Without a sort column the rows keep the order of the list, so there are no ties to allow
        // for and the indices must be identical.
        if (!step.column) {
            EXPECT_EQ(kept, fresh) << step.query;
            continue;
        }
        // Equal values may stand in any order: compare the sort values row by row.
        for (size_t k = 0; k < kept.size(); ++k)
            EXPECT_EQ(rows.at(kept[k]).sortValues.value(*step.column),
                      rows.at(fresh[k]).sortValues.value(*step.column))
                << step.query << " at " << k;
    }
}

// --- paging

TEST(Paging, ClampsThePageAndCountsAtLeastOne)
{
    // 30 rows at 25 a page make two pages, so page 7 is brought back to index 1; end is one past
    // the last row.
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

    // Leaving page 0 first makes the reset by sort visible.
    cubit->goTo(3);
    cubit->sort(2);
    EXPECT_EQ(cubit->state().sortColumn, 2);
    EXPECT_TRUE(cubit->state().ascending);
    EXPECT_EQ(cubit->state().page, 0);
    cubit->goTo(4);
    cubit->sort(2);
    EXPECT_FALSE(cubit->state().ascending) << "the current column flips";
    EXPECT_EQ(cubit->state().page, 0);
    // sortBy sets ascending even on the current column, where sort would flip it.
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
    // Switched back on, "a" goes to the end: the order is that of choosing, not that of the
    // starting list.
    sel->toggle(QStringLiteral("a"));
    EXPECT_EQ(sel->state(), (QList<QString> {QStringLiteral("b"), QStringLiteral("a")}));

    auto value = std::make_shared<ValueCubit<std::pair<QString, QString>>>(
        std::pair {QStringLiteral("1"), QStringLiteral("2")});
    value->set({QStringLiteral("1"), QStringLiteral("3")});
    EXPECT_EQ(value->state().second, QStringLiteral("3"));
}

} // namespace

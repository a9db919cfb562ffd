#pragma once

#include "shared/folded_texts.h"
#include "shared/sort_keys.h"
#include "shared/table_row_data.h"
#include "shared/table_view_state.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// The rows of one list prepared for searching and sorting: folded search texts made once, and per column,
// once it is first sorted by, its sort keys and the order of all rows by them. A change of the query
// filters that order (a narrower query filters the last result); a page turn asks again and gets the same
// rows without any work.
class PreparedRows
{
public:
    using SortValue = std::function<QVariant(int row, int column)>;

    PreparedRows() = default;
    explicit PreparedRows(const QList<TableRowData> &rows);
    // `searchTexts` and `pinned` hold one entry per row (`pinned` may be empty: none pinned); `sortValue`
    // gives a row's sort value in a column and is asked only while these rows are in use.
    PreparedRows(const std::vector<QString> &searchTexts, std::vector<bool> pinned, SortValue sortValue);

    int rowCount() const { return m_rowCount; }
    int unpinnedCount() const { return static_cast<int>(m_unpinned.size()); }

    // Indexes of the rows to page through: not pinned, holding every search term, sorted when the state has
    // a sort column (rows without a value last in both directions). Kept until the query or sort changes.
    const std::vector<int> &visible(const TableViewState &state) const;
    // The same rows worked out from scratch: filtered in their given order, then sorted (keys are reused).
    std::vector<int> filterAndSort(const TableViewState &state) const;

    // Indexes of the rows to page through in their given order (no search, no sort), and of the pinned rows.
    const std::vector<int> &unpinned() const { return m_unpinned; }
    const std::vector<int> &pinned() const { return m_pinned; }

private:
    const SortKeys &keysFor(int column) const;
    const std::vector<int> &orderBy(int column, bool ascending) const;
    std::vector<int> filter(const std::vector<int> &from, const std::vector<FoldedTexts::Term> &terms) const;

    int m_rowCount = 0;
    FoldedTexts m_search;
    std::vector<int> m_unpinned;
    std::vector<int> m_pinned;
    SortValue m_sortValue;
    mutable std::vector<std::unique_ptr<SortKeys>> m_keys;

    struct Order
    {
        int column = -1;
        bool ascending = true;
        std::vector<int> rows;
    };
    mutable Order m_order;

    struct Result
    {
        bool valid = false;
        QStringList terms;
        std::optional<int> sortColumn;
        bool ascending = true;
        std::vector<int> rows;
    };
    mutable Result m_result;
};

// The search terms of a query: case-folded, split at white space, empty pieces dropped.
QStringList searchTerms(const QString &query);

// PreparedRows::visible over plain rows: indexes into `rows`.
std::vector<int> visibleRows(const QList<TableRowData> &rows, const TableViewState &state);

} // namespace orvane

#pragma once

#include "shared/table_row_data.h"
#include "shared/table_view_state.h"

#include <QList>

#include <memory>
#include <vector>

namespace orvane {

// Whether the value holds one of Qt's integer or floating-point types (not a text of digits).
bool isNumericValue(const QVariant &value);

// A sort value ready for comparing: none, a number, a point in time, or a lower-cased text.
struct CellKey
{
    enum class Kind { none, number, time, text };
    Kind kind = Kind::none;
    double number = 0;
    qint64 time = 0;
    QString text;

    static CellKey of(const QVariant &value);
};

// The cell comparison of the shared table: nones after values, numbers by value, times in order, everything
// else as lower-cased texts by UTF-16 code unit. Negative, zero or positive.
int compareCells(const CellKey &a, const CellKey &b);
int compareCells(const QVariant &a, const QVariant &b);

// Rows with their lower-cased search texts and, per column once it is first sorted by, their sort keys, so
// that a keystroke filters and sorts without converting a single value again.
class PreparedRows
{
public:
    PreparedRows() = default;
    explicit PreparedRows(QList<TableRowData> rows);

    const QList<TableRowData> &rows() const { return m_rows; }
    int unpinnedCount() const { return m_unpinned; }

    // Indexes into rows() of the rows to page through: not pinned, holding every search term, sorted when
    // the state has a sort column (rows without a value last in both directions).
    std::vector<int> visible(const TableViewState &state) const;

    // Indexes of the rows to page through in their given order (no search, no sort).
    std::vector<int> unpinned() const;
    std::vector<int> pinned() const;

private:
    const std::vector<CellKey> &keysFor(int column) const;

    QList<TableRowData> m_rows;
    std::vector<QString> m_search;
    int m_unpinned = 0;
    mutable std::vector<std::unique_ptr<std::vector<CellKey>>> m_keys;
};

// The search terms of a query: lower-cased, split at white space, empty pieces dropped.
QStringList searchTerms(const QString &query);

// visibleRows over plain rows: indexes into `rows`, as PreparedRows::visible.
std::vector<int> visibleRows(const QList<TableRowData> &rows, const TableViewState &state);

// Orders indexes by one column of keys with the table's rule; `keys` is indexed like the indexes.
void sortByKeys(std::vector<int> &indexes, const std::vector<CellKey> &keys, bool ascending);

} // namespace orvane

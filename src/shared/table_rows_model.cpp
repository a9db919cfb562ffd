/*
 * Presents a chosen list of source rows as a table model of its own. m_rows maps a shown row to
 * its source row, and data() looks values up through it on demand, so no cell values are kept
 * here. The owner passes new lists to setRows, which picks the mildest change signal that
 * describes the difference; changes in the source come in through sourceDataChanged and are
 * translated to shown rows. The column count is cached in m_columns and is renewed only by
 * resetFromSource, so that views never see it change without a reset.
 */
#include "shared/table_rows_model.h"

#include <algorithm>

namespace orvane {

TableRowsModel::TableRowsModel(QAbstractItemModel *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
    , m_columns(source ? source->columnCount() : 0)
{
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, &TableRowsModel::sourceDataChanged);
        connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
}

// Within a reset attached views drop their selection and indexes, which is why setRows comes here
// only when the column count has changed.
void TableRowsModel::resetFromSource(std::vector<int> sourceRows)
{
    beginResetModel();
    m_rows = std::move(sourceRows);
    m_columns = m_source ? m_source->columnCount() : 0;
    endResetModel();
}

void TableRowsModel::setRows(std::vector<int> sourceRows)
{
    if (sourceRows == m_rows)
        return;
    if (m_source && m_source->columnCount() != m_columns) {
        resetFromSource(std::move(sourceRows));
        return;
    }
    const int before = static_cast<int>(m_rows.size());
    const int after = static_cast<int>(sourceRows.size());
    // Sorted copies show whether both lists hold the same rows: {4, 7, 2} and {2, 4, 7} both sort
    // to {2, 4, 7}, so this is a reorder and not new content.
    if (before == after && before > 0) {
        std::vector<int> a = m_rows;
        std::vector<int> b = sourceRows;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a == b) {
            // The same rows in another order.
            Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
            // The indexes are collected after the signal above, since its receivers may create
            // persistent indexes in response, and before m_rows changes.
            const QModelIndexList old = persistentIndexList();
            QModelIndexList moved;
            moved.reserve(old.size());
            const std::vector<int> previous = m_rows;
            m_rows = std::move(sourceRows);
            for (const QModelIndex &index : old) {
                // The old index is resolved through the old order and then looked up in the new
                // one. With {4, 7} becoming {7, 4}, an index on row 0 means source row 4 and moves
                // to row 1.
                const int row = rowOf(previous[static_cast<size_t>(index.row())]);
                moved << (row < 0 ? QModelIndex() : this->index(row, index.column()));
            }
            changePersistentIndexList(old, moved);
            Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
            return;
        }
    }
    // Surplus rows go first, so the copy below fits in m_rows: going from 25 rows to 10 removes
    // rows 10 to 24.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows.resize(static_cast<size_t>(after));
        endRemoveRows();
    }
    const int common = std::min(before, after);
    // The shared leading rows are overwritten in place. Persistent indexes keep their position
    // here, so they then stand on whatever record took that row.
    std::copy(sourceRows.begin(), sourceRows.begin() + common, m_rows.begin());
    if (common > 0 && m_columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(common - 1, m_columns - 1));
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        // The leading rows already equal the new list, so taking it whole adds only the announced
        // tail.
        m_rows = std::move(sourceRows);
        endInsertRows();
    }
}

void TableRowsModel::refreshAll()
{
    if (!m_rows.empty() && m_columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1));
}

int TableRowsModel::sourceRow(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return -1;
    return m_rows[static_cast<size_t>(row)];
}

int TableRowsModel::rowOf(int sourceRow) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), sourceRow);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

int TableRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TableRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TableRowsModel::data(const QModelIndex &index, int role) const
{
    if (!m_source || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int row = sourceRow(index.row());
    // The source may have lost rows or columns since m_rows was set, so a stale position gives an
    // empty value instead of reaching past its end.
    if (row < 0 || row >= m_source->rowCount() || index.column() >= m_source->columnCount())
        return {};
    return m_source->index(row, index.column()).data(role);
}

QVariant TableRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source || orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return {};
    return m_source->headerData(section, orientation, role);
}

void TableRowsModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    if (m_rows.empty() || !topLeft.isValid() || !bottomRight.isValid() || m_columns == 0)
        return;
    // Shown rows need not follow source order, so one span from the first to the last affected row
    // is announced. With m_rows {8, 2, 5} and source rows 5 to 8 changed, it covers rows 0 to 2,
    // including the unchanged row 1.
    int first = -1;
    int last = -1;
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const int s = m_rows[static_cast<size_t>(r)];
        if (s >= topLeft.row() && s <= bottomRight.row()) {
            if (first < 0)
                first = r;
            last = r;
        }
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first, std::min(topLeft.column(), m_columns - 1)),
                           index(last, std::min(bottomRight.column(), m_columns - 1)), roles);
}

} // namespace orvane

#include "moc_table_rows_model.cpp"

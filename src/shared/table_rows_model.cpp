#include "shared/table_rows_model.h"

#include "shared/design/app_colors.h"

#include <QBrush>
#include <QFont>

namespace orvane {

TableRowsModel::TableRowsModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void TableRowsModel::setColumns(QList<TableColumnSpec> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void TableRowsModel::setPage(std::shared_ptr<const PreparedRows> rows, std::vector<int> indexes)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_indexes = std::move(indexes);
    endResetModel();
}

const TableRowData *TableRowsModel::rowAt(int row) const
{
    if (!m_rows || row < 0 || static_cast<size_t>(row) >= m_indexes.size())
        return nullptr;
    return &m_rows->rows().at(m_indexes[static_cast<size_t>(row)]);
}

int TableRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_indexes.size());
}

int TableRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TableRowsModel::data(const QModelIndex &index, int role) const
{
    const TableRowData *row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return index.column() < row->cells.size() ? row->cells.at(index.column()) : QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (m_columns.at(index.column()).numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    case Qt::BackgroundRole:
        if (row->selected)
            return QBrush(AppColors::primarySoft());
        if (row->color)
            return QBrush(*row->color);
        return {};
    case Qt::FontRole:
        if (row->pinned) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant TableRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).label;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (m_columns.at(section).numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

} // namespace orvane

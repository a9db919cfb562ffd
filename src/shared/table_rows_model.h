#pragma once

#include "shared/table_column_spec.h"
#include "shared/visible_rows.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace orvane {

// The rows of one page of the shared table (plus the pinned rows on the last page) over the prepared rows.
// Only these rows reach the view, however long the list is.
class TableRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TableRowsModel(QObject *parent = nullptr);

    void setColumns(QList<TableColumnSpec> columns);
    void setPage(std::shared_ptr<const PreparedRows> rows, std::vector<int> indexes);

    const TableRowData *rowAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TableColumnSpec> m_columns;
    std::shared_ptr<const PreparedRows> m_rows;
    std::vector<int> m_indexes;
};

} // namespace orvane

#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

namespace orvane {

// The rows of one page of the shared table, in the order shown, over a record model: each row stands for
// one row of the source and shows its data. Only these rows reach the view, however long the list is.
// A new page of the same rows in another order moves them (layoutChanged, so the selection follows its
// rows); other rows change the cells in place and add or remove rows at the end.
class TableRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TableRowsModel(QAbstractItemModel *source, QObject *parent = nullptr);

    void setRows(std::vector<int> sourceRows);
    // The source changed its columns: everything is read again.
    void resetFromSource(std::vector<int> sourceRows);
    // The source's records were replaced: the cells of every row are read again.
    void refreshAll();

    QAbstractItemModel *source() const { return m_source; }
    // The source row shown in `row`, or -1.
    int sourceRow(int row) const;
    // The row showing `sourceRow`, or -1.
    int rowOf(int sourceRow) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles);

    QPointer<QAbstractItemModel> m_source;
    std::vector<int> m_rows;
    int m_columns = 0;
};

} // namespace orvane

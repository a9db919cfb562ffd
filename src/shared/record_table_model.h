#pragma once

#include "shared/table_roles.h"

#include <QAbstractTableModel>
#include <QList>

namespace orvane {

// A table model over records of one type, for the shared table: a screen's model derives from it, names its
// columns in an enum, and says per column the heading, the display text and the raw sort value of a record.
// setRecords() with the same records (by key, in the same order) changes the cells in place; other records
// reset the model.
template<typename T>
class RecordTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(QList<T> records)
    {
        bool sameRows = records.size() == m_records.size();
        for (qsizetype i = 0; sameRows && i < records.size(); ++i)
            sameRows = key(records.at(i)) == key(m_records.at(i));
        if (!sameRows) {
            beginResetModel();
            m_records = std::move(records);
            endResetModel();
            return;
        }
        m_records = std::move(records);
        if (!m_records.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

    const QList<T> &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_records.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : columns();
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const T &record = m_records.at(index.row());
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return display(record, column);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignment(column));
        case TableRoles::sort:
            return sortValue(record, column);
        case TableRoles::search:
            return column == 0 ? QVariant(searchText(record)) : QVariant();
        case TableRoles::key:
            return column == 0 ? key(record) : QVariant();
        case TableRoles::pinned:
            return column == 0 ? QVariant(pinned(record)) : QVariant();
        default:
            return extra(record, column, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columns())
            return {};
        if (role == Qt::DisplayRole)
            return heading(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignment(section));
        if (role == TableRoles::sortable)
            return sortable(section);
        return {};
    }

protected:
    virtual int columns() const = 0;
    virtual QString heading(int column) const = 0;
    virtual QString display(const T &record, int column) const = 0;
    virtual QVariant sortValue(const T &record, int column) const = 0;
    virtual QString searchText(const T &record) const = 0;
    virtual QVariant key(const T &record) const = 0;
    virtual bool numeric(int column) const
    {
        Q_UNUSED(column);
        return false;
    }
    virtual bool sortable(int column) const
    {
        Q_UNUSED(column);
        return true;
    }
    virtual bool pinned(const T &record) const
    {
        Q_UNUSED(record);
        return false;
    }
    // Further roles of a cell (background, font); none by default.
    virtual QVariant extra(const T &record, int column, int role) const
    {
        Q_UNUSED(record);
        Q_UNUSED(column);
        Q_UNUSED(role);
        return {};
    }

private:
    Qt::Alignment alignment(int column) const
    {
        return (numeric(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }

    QList<T> m_records;
};

} // namespace orvane

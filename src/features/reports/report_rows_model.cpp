/*
 * Presents a computed report to Qt's views and decides whether its rows must stay in their given
 * order. The caller asks reportKeepsOrder first and passes the answer to setData, which swaps
 * rows, columns and mode in one model reset. After that, data and headerData answer from the
 * stored copy, role by role. Highlights are row numbers in that copy, so they have to be set again
 * after each setData.
 */
#include "features/reports/report_rows_model.h"

#include "shared/design/app_colors.h"
#include "shared/report_cell.h"
#include "shared/table_roles.h"

#include <QBrush>
#include <QFont>
#include <QStringList>

namespace orvane {

namespace {

// A row without the flag, or with a value that isn't a boolean, counts as an ordinary row.
bool isTotal(const QJsonObject &row)
{
    return row.value(QStringLiteral("_bold")).toBool(false);
}

} // namespace

bool reportKeepsOrder(const ReportData &data)
{
    // Stops short of the last row: item, total gives false, while item, subtotal, item, total
    // gives true. An empty report skips the loop and gives false.
    for (qsizetype i = 0; i + 1 < data.rows.size(); ++i) {
        if (isTotal(data.rows[i]))
            return true;
    }
    // A lone total row is shown as a row, not pinned below an empty page.
    return data.rows.size() == 1 && isTotal(data.rows.first());
}

ReportRowsModel::ReportRowsModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void ReportRowsModel::setData(const ReportData &data, bool keepOrder)
{
    beginResetModel();
    m_data = data;
    m_keepOrder = keepOrder;
    // The old row numbers would mark unrelated rows of the new report.
    m_highlighted.clear();
    endResetModel();
}

void ReportRowsModel::setHighlighted(QSet<int> rows)
{
    if (rows == m_highlighted)
        return;
    m_highlighted = std::move(rows);
    // Covers the whole table because rows that lose the mark need repainting as well as those that
    // gain it. Without rows there is no valid index to report.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ReportRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_data.rows.size());
}

int ReportRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_data.columns.size());
}

QVariant ReportRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QJsonObject &row = m_data.rows.at(index.row());
    const ReportColumn &column = m_data.columns.at(index.column());
    const QJsonValue value = row.value(column.key);
    switch (role) {
    case Qt::DisplayRole:
        return reportCell(value, column.type);
    case Qt::TextAlignmentRole:
        return isNumericReportType(column.type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (isTotal(row) || m_highlighted.contains(index.row())) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        // The rows behind the chart's selection stand out in the accent (the table's item style leaves no
        // room for a row background).
        if (m_highlighted.contains(index.row()))
            return QBrush(AppColors::primaryDark());
        return {};
    case Qt::BackgroundRole:
        // Tested before the total, so a selected total row takes the accent ground instead of the
        // grey one.
        if (m_highlighted.contains(index.row()))
            return QBrush(AppColors::primarySoft());
        if (isTotal(row))
            return QBrush(AppColors::page());
        return {};
    // Sorts on raw values rather than cell text: as numbers 9 comes before 10, as text "10" would
    // come first. Anything but a number in a numeric column gives an empty value.
    case TableRoles::sort:
        if (isNumericReportType(column.type))
            return value.isDouble() ? QVariant(value.toDouble()) : QVariant();
        return value.isString() ? QVariant(value.toString()) : value.toVariant();
    // The first column carries the displayed text of the whole row, such as "Rice 12.00" for two
    // cells; the others give nothing.
    case TableRoles::search:
        if (index.column() == 0) {
            QStringList texts;
            for (const ReportColumn &c : m_data.columns)
                texts.append(reportCell(row.value(c.key), c.type));
            return texts.join(QLatin1Char(' '));
        }
        return {};
    case TableRoles::pinned:
        return index.column() == 0 && !m_keepOrder && isTotal(row);
    // The row's number in the report, the same numbering setHighlighted takes, so a record can be
    // found again after the view has been sorted.
    case TableRoles::key:
        return index.column() == 0 ? QVariant(index.row()) : QVariant();
    default:
        return {};
    }
}

QVariant ReportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const ReportColumn &column = m_data.columns.at(section);
    if (role == Qt::DisplayRole)
        return column.label;
    if (role == Qt::TextAlignmentRole)
        return isNumericReportType(column.type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == TableRoles::sortable)
        return true;
    return {};
}

} // namespace orvane

#include "moc_report_rows_model.cpp"

#pragma once

#include "data/models/report.h"

#include <QAbstractTableModel>
#include <QSet>

#include <optional>

namespace orvane {

// The rows of one computed report for the shared table: every cell through reportCell, total rows bold on
// a light grey ground (pinned outside keep-order mode), and the rows behind the chart's selection marked.
class ReportRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ReportRowsModel(QObject *parent = nullptr);

    void setData(const ReportData &data, bool keepOrder);
    // The rows (by record row) shown as selected.
    void setHighlighted(QSet<int> rows);
    const QSet<int> &highlighted() const { return m_highlighted; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ReportData m_data;
    bool m_keepOrder = false;
    QSet<int> m_highlighted;
};

// Keep-order mode: a total row stands before the last row, so the report has group or subtotal rows.
bool reportKeepsOrder(const ReportData &data);

} // namespace orvane

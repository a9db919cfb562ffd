#pragma once

#include "data/models/report.h"

#include <QWidget>

#include <memory>

class QStackedLayout;

namespace orvane {

class ChartChoiceCubit;
class EmptyState;
class PagedDataTable;
class ReportRowsModel;

// The rows of the shown result in the shared paged table, linked to the chart: the rows behind the chart's
// selection are marked, and clicking a row whose label is a point of the chart selects (or clears) it.
class ReportTable : public QWidget
{
    Q_OBJECT

public:
    ReportTable(std::shared_ptr<ChartChoiceCubit> choice, QWidget *parent = nullptr);

    void setData(const ReportData &data);

    PagedDataTable *table() const { return m_table; }
    ReportRowsModel *model() const { return m_model; }
    bool keepOrder() const { return m_keepOrder; }
    EmptyState *emptyView() const { return m_empty; }
    // Clicks the row of the record (as the table's row activation does).
    void activate(int record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void renderChoice();
    void fitColumns();

    std::shared_ptr<ChartChoiceCubit> m_choice;
    ReportData m_data;
    ReportRowsModel *m_model;
    PagedDataTable *m_table = nullptr;
    EmptyState *m_empty;
    QStackedLayout *m_stack;
    bool m_keepOrder = false;
};

} // namespace orvane

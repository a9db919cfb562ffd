#include "features/reports/report_table.h"

#include "features/reports/chart_choice_cubit.h"
#include "features/reports/report_chart.h"
#include "features/reports/report_rows_model.h"
#include "shared/app_icons.h"
#include "shared/empty_state.h"
#include "shared/paged_data_table.h"

#include <QEvent>
#include <QHeaderView>
#include <QJsonObject>
#include <QStackedLayout>
#include <QTableView>

#include <algorithm>

namespace orvane {

ReportTable::ReportTable(std::shared_ptr<ChartChoiceCubit> choice, QWidget *parent)
    : QWidget(parent)
    , m_choice(std::move(choice))
    , m_model(new ReportRowsModel(this))
{
    m_stack = new QStackedLayout(this);
    m_empty = new EmptyState(AppIcons::named(QStringLiteral("inbox")),
                             QStringLiteral("No data for this selection"));
    m_stack->addWidget(m_empty);
    connect(m_choice.get(), &HolderBase::changed, this, &ReportTable::renderChoice);
}

void ReportTable::setData(const ReportData &data)
{
    const bool keepOrder = reportKeepsOrder(data);
    const bool sameShape = m_table && keepOrder == m_keepOrder && data.columns == m_data.columns;
    m_data = data;
    m_keepOrder = keepOrder;
    m_model->setData(data, keepOrder);
    if (!sameShape) {
        // Keep-order mode and the columns are fixed when the table is made.
        if (m_table) {
            m_stack->removeWidget(m_table);
            m_table->deleteLater();
        }
        PagedDataTable::Options options;
        options.searchable = !keepOrder;
        options.searchHint = QStringLiteral("Search this report");
        options.keepOrder = keepOrder;
        m_table = new PagedDataTable(m_model, options);
        // The page scrolls as a whole; the table keeps room for a screenful of rows inside it.
        m_table->setMinimumHeight(440);
        m_table->setAccessibleName(data.title);
        // Each column is as wide as its contents and the room left over is shared (see fitColumns).
        m_table->tableView()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        m_table->tableView()->horizontalHeader()->setStretchLastSection(false);
        m_table->tableView()->viewport()->installEventFilter(this);
        if (QAbstractItemModel *shown = m_table->tableView()->model()) {
            connect(shown, &QAbstractItemModel::modelReset, this, &ReportTable::fitColumns);
            connect(shown, &QAbstractItemModel::layoutChanged, this, &ReportTable::fitColumns);
        }
        connect(m_table, &PagedDataTable::rowActivated, this, &ReportTable::activate);
        m_stack->addWidget(m_table);
    }
    // Rows that are all totals (opening and closing balances, a zero total) are shown, in keep-order mode.
    m_stack->setCurrentWidget(data.rows.isEmpty() ? static_cast<QWidget *>(m_empty) : m_table);
    renderChoice();
    fitColumns();
}

bool ReportTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_table && watched == m_table->tableView()->viewport())
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void ReportTable::fitColumns()
{
    // No figure, GSTIN or heading is ever cut: every column gets at least what its cells and its heading
    // need, and a wider table shares the room left over equally (a narrower one scrolls sideways).
    if (!m_table)
        return;
    QTableView *view = m_table->tableView();
    QHeaderView *header = view->horizontalHeader();
    const int count = header->count();
    if (count == 0)
        return;
    QList<int> widths;
    int total = 0;
    for (int column = 0; column < count; ++column) {
        const int width = std::max({static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column),
                                    header->sectionSizeHint(column), header->minimumSectionSize()});
        widths << width;
        total += width;
    }
    const int spare = std::max(0, view->viewport()->width() - total);
    for (int column = 0; column < count; ++column)
        header->resizeSection(column, widths[column] + spare / count + (column < spare % count ? 1 : 0));
}

void ReportTable::renderChoice()
{
    const ChartChoice &choice = m_choice->state();
    QSet<int> rows;
    if (const std::optional<ChartSpec> spec = deriveChart(m_data, choice.valueKey); spec && choice.selected) {
        const bool known =
            std::any_of(spec->points.begin(), spec->points.end(),
                        [&choice](const ChartPoint &p) { return p.label == *choice.selected; });
        if (known) {
            for (int i = 0; i < m_data.rows.size(); ++i) {
                if (chartLabelOf(*spec, m_data.rows[i]) == choice.selected)
                    rows.insert(i);
            }
        }
    }
    m_model->setHighlighted(std::move(rows));
}

void ReportTable::activate(int record)
{
    if (record < 0 || record >= m_data.rows.size())
        return;
    const std::optional<ChartSpec> spec = deriveChart(m_data, m_choice->state().valueKey);
    if (!spec)
        return;
    const std::optional<QString> label = chartLabelOf(*spec, m_data.rows[record]);
    if (!label)
        return;
    const bool isPoint = std::any_of(spec->points.begin(), spec->points.end(),
                                     [&label](const ChartPoint &p) { return p.label == *label; });
    if (isPoint)
        m_choice->set(m_choice->state().picked(*label));
}

} // namespace orvane

#include "moc_report_table.cpp"

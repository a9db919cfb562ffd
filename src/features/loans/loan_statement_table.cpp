/*
 * Shows a loan's transactions in a paged, searchable table and keeps two things in step with it:
 * the button widgets in the actions column and the column widths. The table's model sorts and
 * filters, so shown rows move away from their records; its change signals queue placeButtons,
 * which maps each shown row back to its record and then calls fitColumns. A changed sort column or
 * a resized viewport calls fitColumns alone, since the buttons stay where they are.
 */
#include "features/loans/loan_statement_table.h"

#include "features/loans/loan_statement_model.h"
#include "shared/app_icons.h"
#include "shared/paged_data_table.h"
#include "shared/table_rows_model.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

LoanStatementTable::LoanStatementTable(QList<LoanTxn> txns, RowAction onEdit, RowAction onDelete,
                                       QWidget *parent)
    : QWidget(parent)
    , m_onEdit(std::move(onEdit))
    , m_onDelete(std::move(onDelete))
    , m_model(new LoanStatementModel(this))
{
    PagedDataTable::Options options;
    options.searchable = true;
    options.searchHint = u"Search entries"_s;
    options.sortColumn = LoanStatementModel::date;
    options.ascending = false;
    m_table = new PagedDataTable(m_model, options, this);
    m_table->searchBox()->setAccessibleName(u"Search entries"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    // Every column takes what its cells and heading need, the buttons included, and the type takes what is
    // left over. Cells sit closer than in the wider tables, so the statement fits the pane beside the loan
    // list of a 1280 wide window.
    QTableView *view = m_table->tableView();
    view->setStyleSheet(u"QTableView::item { padding: 0 6px; } QHeaderView::section { padding: 0 6px; }"_s);
    QHeaderView *header = view->horizontalHeader();
    // The user cannot drag these columns; their widths come from fitColumns.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    view->viewport()->installEventFilter(this);
    // The arrow moves to another heading, which then needs more room while the old one needs less.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { fitColumns(); });
    // Several signals in a row lead to one pass, run from the event loop once the view has dealt
    // with the change itself. With `this` as the timer's context, the pass is dropped if the table
    // is destroyed first.
    const auto queue = [this] {
        if (m_queued)
            return;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before placing, so a change signalled meanwhile can queue another pass.
            m_queued = false;
            placeButtons();
        });
    };
    TableRowsModel *shown = m_table->model();
    connect(shown, &QAbstractItemModel::modelReset, this, queue);
    connect(shown, &QAbstractItemModel::layoutChanged, this, queue);
    connect(shown, &QAbstractItemModel::rowsInserted, this, queue);
    connect(shown, &QAbstractItemModel::dataChanged, this, queue);
    setTxns(std::move(txns));
}

void LoanStatementTable::setTxns(QList<LoanTxn> txns)
{
    // The buttons are also placed directly, so they stand at once and not only after a queued
    // pass.
    m_model->setRecords(std::move(txns));
    placeButtons();
}

void LoanStatementTable::placeButtons()
{
    TableRowsModel *shown = m_table->model();
    QTableView *view = m_table->tableView();
    for (int row = 0; row < shown->rowCount(); ++row) {
        // With three records held oldest first and shown newest first, shown row 0 maps to record
        // 2. A row that maps to no record is skipped.
        const int record = shown->sourceRow(row);
        if (record < 0 || record >= m_model->records().size())
            continue;
        // A copy, because the buttons' handlers keep it and the model's list may be replaced while
        // they exist.
        const LoanTxn txn = m_model->records().at(record);
        const QModelIndex index = shown->index(row, LoanStatementModel::actions);
        if (!txn.id) {
            // Takes away buttons left in this cell by a row that stood here before, as after a new
            // sort.
            view->setIndexWidget(index, nullptr);
            continue;
        }
        auto *cell = new QWidget;
        auto *line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        const auto addButton = [&](const QIcon &icon, const QString &tip, const RowAction &action) {
            auto *button = new QToolButton(cell);
            button->setIcon(icon);
            button->setText(tip);
            button->setToolTip(tip);
            button->setAccessibleName(tip);
            button->setObjectName(tip);
            button->setAutoRaise(true);
            connect(button, &QToolButton::clicked, this, [action, txn] {
                if (action)
                    action(txn);
            });
            line->addWidget(button);
        };
        addButton(AppIcons::named(u"edit"_s), u"Edit"_s, m_onEdit);
        addButton(AppIcons::named(u"delete"_s), u"Delete"_s, m_onDelete);
        line->addStretch();
        // Sized as it will be drawn, with the program's style sheet, before it sizes its column.
        cell->ensurePolished();
        // Only ever grows, so the column keeps its width when a search leaves no row with buttons.
        m_actionsWidth = std::max(m_actionsWidth, cell->sizeHint().width());
        // The view takes ownership of the cell and deletes the one it replaces.
        view->setIndexWidget(index, cell);
    }
    fitColumns();
}

void LoanStatementTable::fitColumns()
{
    QTableView *view = m_table->tableView();
    QHeaderView *header = view->horizontalHeader();
    // A heading keeps room for the sort arrow only where the arrow is drawn.
    QList<int> headings;
    // While the indicator is on, the size hint adds arrow room to every heading, so all are
    // measured with it off; the sorted one is measured again below, once it is back on.
    header->setSortIndicatorShown(false);
    for (int column = 0; column < LoanStatementModel::actions; ++column)
        headings << header->sectionSizeHint(column);
    header->setSortIndicatorShown(true);
    const int sorted = header->sortIndicatorSection();
    int used = 0;
    QList<int> widths;
    for (int column = 0; column < LoanStatementModel::actions; ++column) {
        const int heading = column == sorted ? header->sectionSizeHint(column) : headings.at(column);
        // The cast reaches sizeHintForColumn, which is public in QAbstractItemView but protected
        // in QTableView; being virtual, the table view's own version still runs.
        widths << std::max(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column), heading);
        used += widths.last();
    }
    // Zero until some row has had buttons. With buttons 60 wide and an inset of 4, the column gets
    // 60 + 4 + 8 = 72.
    const int actions = m_actionsWidth > 0 ? m_actionsWidth + m_table->cellWidgetInset() + 8 : 0;
    used += actions;
    // If the columns need 620 in a viewport of 700, the type column gains 80; if they need more
    // than there is, it gains nothing and no column shrinks.
    widths[LoanStatementModel::type] += std::max(0, view->viewport()->width() - used);
    for (int column = 0; column < LoanStatementModel::actions; ++column)
        header->resizeSection(column, widths.at(column));
    header->resizeSection(LoanStatementModel::actions, actions);
}

bool LoanStatementTable::eventFilter(QObject *watched, QEvent *event)
{
    // Only observed: the event still goes on to the viewport.
    if (watched == m_table->tableView()->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

} // namespace orvane

#include "moc_loan_statement_table.cpp"

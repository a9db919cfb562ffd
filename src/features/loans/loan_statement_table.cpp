#include "features/loans/loan_statement_table.h"

#include "features/loans/loan_statement_model.h"
#include "shared/app_icons.h"
#include "shared/paged_data_table.h"
#include "shared/table_rows_model.h"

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
    // Dates, amounts and buttons take what they need, so an amount is never cut; the type takes the rest and
    // is the one shortened when the pane is narrow.
    QHeaderView *header = m_table->tableView()->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(LoanStatementModel::type, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    const auto queue = [this] {
        if (m_queued)
            return;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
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
    m_model->setRecords(std::move(txns));
    placeButtons();
}

void LoanStatementTable::placeButtons()
{
    TableRowsModel *shown = m_table->model();
    QTableView *view = m_table->tableView();
    for (int row = 0; row < shown->rowCount(); ++row) {
        const int record = shown->sourceRow(row);
        if (record < 0 || record >= m_model->records().size())
            continue;
        const LoanTxn txn = m_model->records().at(record);
        const QModelIndex index = shown->index(row, LoanStatementModel::actions);
        if (!txn.id) {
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
        view->setIndexWidget(index, cell);
    }
}

} // namespace orvane

#include "moc_loan_statement_table.cpp"

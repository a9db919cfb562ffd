/*
 * Shows the same transactions as a paged table or as a stacked list, chosen once in the
 * constructor. In the wide form the rows go through the model, and the button cells are laid over
 * whichever rows the page currently shows, so they are placed again whenever those rows change. In
 * the narrow form the whole list is rebuilt for each new set of rows. Both forms build their
 * buttons with actionsCell() and lead to open(), edit() or the screen's delete callback, and the
 * keyboard menu clicks those same buttons.
 */
#include "features/cash_bank/money_txn_table.h"

#include "features/cash_bank/adjustment_dialog.h"
#include "features/cash_bank/adjustment_kinds.h"
#include "features/cash_bank/money_txn_model.h"
#include "features/cash_bank/open_money_txn.h"
#include "shared/app_icons.h"
#include "shared/design/app_text.h"
#include "shared/format.h"
#include "shared/is_wide.h"
#include "shared/paged_data_table.h"
#include "shared/row_menu_key.h"
#include "shared/table_rows_model.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The button shows only its icon, but the text is set as well because showRowMenu() takes its
// labels from it.
QToolButton *iconButton(const QIcon &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setText(tip);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setObjectName(tip);
    return button;
}

// Amounts are printed without their sign, so the colour role tells money out from money in. Zero
// counts as positive.
void styleAmount(QLabel *label, double amount)
{
    AppText::setRoles(label,
                      {amount < 0 ? AppText::Role::negative : AppText::Role::positive, AppText::Role::bold});
}

// A narrow row that opens its record on a click.
class TapRow : public QFrame
{
public:
    TapRow(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    { }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only the left button opens the row. A click on one of the action buttons is accepted by
        // that button and does not reach the row.
        if (m_onTap && event->button() == Qt::LeftButton)
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

MoneyTxnTable::MoneyTxnTable(QList<MoneyTxn> txns, MoneyTxnLinks links, DeleteAdjustment onDeleteAdjustment,
                             std::optional<ExtraColumn> extraColumn, QWidget *parent)
    : QWidget(parent)
    , m_links(std::move(links))
    , m_onDelete(std::move(onDeleteAdjustment))
    , m_extra(std::move(extraColumn))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Measured on the parent when there is one, since this widget has not been laid out yet. The
    // narrow form leaves m_model and m_table null, which the other methods test to tell the two
    // forms apart.
    if (isWide(parent ? parent : this)) {
        m_model = new MoneyTxnModel(m_extra ? std::optional<QString>(m_extra->label) : std::nullopt, this);
        PagedDataTable::Options options;
        options.searchable = true;
        options.searchHint = u"Search transactions"_s;
        options.sortColumn = MoneyTxnModel::date;
        options.ascending = false;
        m_table = new PagedDataTable(m_model, options, this);
        m_table->searchBox()->setAccessibleName(u"Search transactions"_s);
        m_layout->addWidget(m_table);
        // The name takes the room left; the other columns fit their contents.
        QHeaderView *header = m_table->tableView()->horizontalHeader();
        // The order matters: this call sets every section, so it would undo the name column's
        // stretch if it came second.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(MoneyTxnModel::name, QHeaderView::Stretch);
        header->setStretchLastSection(false);
        m_table->tableView()->installEventFilter(this);
        connect(m_table, &PagedDataTable::rowActivated, this, [this](int record) {
            // The index refers to the model's records, not to the position on the page, and is
            // checked before use.
            if (record >= 0 && record < m_model->records().size())
                open(m_model->records().at(record));
        });
        // The cell widgets follow the rows the page shows.
        const auto queue = [this] {
            // One change can raise several signals, and the flag folds them into a single pass.
            // The zero timer runs that pass once control is back in the event loop, when the rows
            // have settled. The flag is cleared before placing, so a change raised during the pass
            // queues another.
            if (m_placeQueued)
                return;
            m_placeQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_placeQueued = false;
                placeCellWidgets();
            });
        };
        // This model holds the rows on display, so sorting, searching and paging are followed as
        // well as new records.
        TableRowsModel *shown = m_table->model();
        connect(shown, &QAbstractItemModel::modelReset, this, queue);
        connect(shown, &QAbstractItemModel::layoutChanged, this, queue);
        connect(shown, &QAbstractItemModel::rowsInserted, this, queue);
        connect(shown, &QAbstractItemModel::rowsRemoved, this, queue);
        connect(shown, &QAbstractItemModel::dataChanged, this, queue);
    }
    setTxns(std::move(txns));
}

MoneyTxnTable::~MoneyTxnTable() = default;

void MoneyTxnTable::setTxns(QList<MoneyTxn> txns)
{
    m_txns = std::move(txns);
    if (m_model) {
        m_model->setRecords(m_txns);
        // Placed at once, so the cells are there when this returns and do not wait for a queued
        // pass.
        placeCellWidgets();
    } else {
        buildNarrow();
    }
}

QStringList MoneyTxnTable::actionsOf(const MoneyTxn &txn) const
{
    // Only adjustments and opening entries get past this test. An adjustment is editable when the
    // screen gave a delete callback, and an opening entry gets no buttons.
    if (canOpenMoneyTxn(txn))
        return {u"Open"_s};
    if (txn.source == u"adjustment"_s && m_onDelete)
        return {u"Edit"_s, u"Delete"_s};
    return {};
}

void MoneyTxnTable::open(const MoneyTxn &txn)
{
    // Rows that cannot open also arrive here, from Enter or a tap, because the table and the list
    // send every row.
    if (!canOpenMoneyTxn(txn))
        return;
    // The task may still be waiting when this widget is destroyed, so it gets a guarded pointer
    // and not a plain one.
    auto task = openMoneyTxn(QPointer<QWidget>(this), txn, m_links);
    Q_UNUSED(task);
}

void MoneyTxnTable::edit(const MoneyTxn &txn)
{
    if (!m_links.cashBank)
        return;
    AdjustmentDialogOptions options;
    options.editId = txn.id;
    showAdjustmentDialog(this, *m_links.cashBank, allAdjustmentKinds(), options);
}

// The cell starts without a parent, and the table view or the narrow row's layout takes ownership
// of it. The handlers capture a copy of the transaction, since m_txns can be replaced while the
// button exists.
QWidget *MoneyTxnTable::actionsCell(const MoneyTxn &txn)
{
    auto *cell = new QWidget;
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const QString &action : actionsOf(txn)) {
        QToolButton *button = nullptr;
        if (action == u"Open"_s) {
            button = iconButton(style()->standardIcon(QStyle::SP_DirOpenIcon), action, cell);
            connect(button, &QToolButton::clicked, this, [this, txn] { open(txn); });
        } else if (action == u"Edit"_s) {
            button = iconButton(AppIcons::named(u"edit"_s), action, cell);
            connect(button, &QToolButton::clicked, this, [this, txn] { edit(txn); });
        } else {
            button = iconButton(AppIcons::named(u"delete"_s), action, cell);
            connect(button, &QToolButton::clicked, this, [this, txn] {
                if (m_onDelete)
                    m_onDelete(txn);
            });
        }
        row->addWidget(button);
    }
    row->addStretch();
    // Polished now, so the column is sized for the buttons as the program's style sheet draws them; sized
    // unpolished, two buttons got too little room and their icons were squeezed to specks.
    cell->ensurePolished();
    return cell;
}

bool MoneyTxnTable::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the table view. Other events go on to it.
    if (m_table && watched == m_table->tableView() && event->type() == QEvent::KeyPress
        && isRowMenuKey(*static_cast<QKeyEvent *>(event))) {
        showRowMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MoneyTxnTable::showRowMenu()
{
    QTableView *view = m_table->tableView();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    // What the row's buttons do, in the order they stand: the screen's column ("Deposit", "Re-open"), then
    // "Open", or "Edit" and "Delete".
    QList<QAbstractButton *> buttons;
    QList<int> columns {m_model->actionsColumn()};
    if (m_extra)
        columns.prepend(m_model->extraColumn());
    for (int column : columns) {
        if (QWidget *cell = view->indexWidget(current.siblingAtColumn(column))) {
            for (QAbstractButton *button : cell->findChildren<QAbstractButton *>()) {
                // Visibility is asked relative to the cell, so a button counts unless it was
                // hidden within its own cell.
                if (button->isVisibleTo(cell) && button->isEnabled())
                    buttons << button;
            }
        }
    }
    if (buttons.isEmpty())
        return;
    // popup() returns at once, so the menu deletes itself when it closes.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAbstractButton *button : buttons) {
        const QString label = !button->text().isEmpty() ? button->text() : button->toolTip();
        // A reload can replace the cells while the menu is open. The guarded pointer is then null
        // and the choice does nothing.
        menu->addAction(label, this, [button = QPointer<QAbstractButton>(button)] {
            if (button)
                button->click();
        });
    }
    menu->popup(view->viewport()->mapToGlobal(view->visualRect(current).bottomLeft()));
}

// Builds new cells for every shown row and then sizes their columns. The view deletes the widget
// that a new one replaces at the same index.
void MoneyTxnTable::placeCellWidgets()
{
    if (!m_table)
        return;
    TableRowsModel *shown = m_table->model();
    QTableView *view = m_table->tableView();
    // Widget cells do not size their column: it takes the widest of them.
    int extraWidth = 0;
    int actionsWidth = 0;
    for (int row = 0; row < shown->rowCount(); ++row) {
        // Shown rows are sorted, filtered and paged, so each is mapped back to its record before
        // its cells are built.
        const int record = shown->sourceRow(row);
        if (record < 0 || record >= m_model->records().size())
            continue;
        const MoneyTxn &txn = m_model->records().at(record);
        if (m_extra && m_extra->cell) {
            QWidget *cell = m_extra->cell(txn);
            // The size hint is read on the next line, so the style sheet has to be applied first.
            cell->ensurePolished();
            extraWidth = std::max(extraWidth, cell->sizeHint().width());
            view->setIndexWidget(shown->index(row, m_model->extraColumn()), cell);
        }
        QWidget *actions = actionsCell(txn);
        actionsWidth = std::max(actionsWidth, actions->sizeHint().width());
        view->setIndexWidget(shown->index(row, m_model->actionsColumn()), actions);
    }
    QHeaderView *header = view->horizontalHeader();
    if (m_extra) {
        // Fixed mode is needed for the width to hold, because a section in ResizeToContents mode
        // ignores resizeSection().
        header->setSectionResizeMode(m_model->extraColumn(), QHeaderView::Fixed);
        // A widest cell of 100 with an inset of 10 gives 100 + 32 = 132; an inset of 30 gives 100
        // + 38 = 138. With no cells the width is at least 80.
        header->resizeSection(m_model->extraColumn(),
                              std::max(extraWidth + std::max(32, m_table->cellWidgetInset() + 8), 80));
    }
    header->setSectionResizeMode(m_model->actionsColumn(), QHeaderView::Fixed);
    // Buttons 60 wide with an inset of 10 give 78. Rows without buttons still leave 40.
    header->resizeSection(m_model->actionsColumn(),
                          std::max(actionsWidth + m_table->cellWidgetInset() + 8, 40));
}

void MoneyTxnTable::buildNarrow()
{
    if (m_narrow) {
        // The old list lives until the event loop runs, since the click that led here may have
        // come from one of its buttons. Hiding it stops both lists from showing together.
        m_narrow->hide();
        m_narrow->deleteLater();
    }
    m_narrow = new QWidget(this);
    auto *list = new QVBoxLayout(m_narrow);
    list->setContentsMargins(0, 0, 0, 0);
    for (const MoneyTxn &txn : m_txns) {
        auto *divider = new QFrame(m_narrow);
        divider->setFrameShape(QFrame::HLine);
        list->addWidget(divider);
        // Each row holds its own copy of the transaction, so a tap does not depend on m_txns.
        auto *row = new TapRow([this, txn] { open(txn); }, m_narrow);
        row->setObjectName(u"moneyRow"_s);
        auto *line = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        texts->addWidget(new QLabel(txn.type, row));
        QString date;
        // An unreadable date is shown as stored, and the rest of the list still gets built.
        try {
            date = displayDate(txn.date);
        } catch (...) {
            date = txn.date;
        }
        // Without a name the line is the date alone, with no leading separator.
        auto *subtitle = new QLabel(txn.name.isEmpty() ? date : QString(txn.name + u" · "_s + date), row);
        // A name holding markup characters is shown as typed and not rendered as rich text.
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setObjectName(u"subtitle"_s);
        AppText::setRole(subtitle, AppText::Role::muted);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto *trailing = new QVBoxLayout;
        auto *amount = new QLabel(money(std::abs(txn.amount)), row);
        styleAmount(amount, txn.amount);
        amount->setAlignment(Qt::AlignRight);
        trailing->addWidget(amount);
        if (m_extra && m_extra->cell)
            trailing->addWidget(m_extra->cell(txn), 0, Qt::AlignRight);
        line->addLayout(trailing);
        line->addWidget(actionsCell(txn));
        list->addWidget(row);
    }
    m_layout->addWidget(m_narrow);
}

} // namespace orvane

#include "moc_money_txn_table.cpp"

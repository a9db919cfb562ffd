/*
 * Builds the fixed frame of a record list once, in setUp, and then swaps the body under the search
 * box as the list's state changes. showBody stores the state and renderBody reduces it to a shape
 * string: a standing table is refilled in place, other changes of shape build a new body. The
 * buttons in a table's last column are widgets laid over its cells, so placeActions sets them
 * again after a fill and, through a queued call, after the shown rows change. A resize across the
 * wide limit renders the stored state anew. setUp has to run before the show methods, which use
 * the widgets it makes.
 */
#include "shared/period_list_screen.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

#include "core/keyboard/focus_markers.h"
#include "core/state/holder_base.h"
#include "shared/app_icons.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/export_menu.h"
#include "shared/is_wide.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/period_filter_bar.h"
#include "shared/plain_scroll_area.h"
#include "shared/refresh_scope.h"
#include "shared/reload_and_wait.h"
#include "shared/row_menu_key.h"
#include "shared/table_rows_model.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

PeriodListScreen::PeriodListScreen(QWidget *parent)
    : QWidget(parent)
{ }

PeriodListScreen::~PeriodListScreen() = default;

QToolButton *PeriodListScreen::moreButton(QMenu *menu, QWidget *parent)
{
    auto *more = new QToolButton(parent);
    more->setObjectName(u"more"_s);
    more->setIcon(AppIcons::named(u"more_vert"_s));
    more->setToolTip(u"More"_s);
    more->setAccessibleName(u"More"_s);
    more->setAutoRaise(true);
    more->setIconSize(QSize(18, 18));
    // The dots say there is a menu; the style's own arrow beside them only crowds the cell.
    AppSurface::set(more, AppSurface::Kind::bareMenuButtonTight);
    more->setPopupMode(QToolButton::InstantPopup);
    // The window flags are passed along because setParent with a parent alone resets them, and the
    // menu would then stop being a popup. The parent is needed as setMenu does not take ownership.
    menu->setParent(more, menu->windowFlags());
    more->setMenu(menu);
    return more;
}

// Leaves the summary and body holders empty and calls none of the virtual hooks itself, so a
// derived constructor can call it before it has any records to show.
void PeriodListScreen::setUp(Setup setup)
{
    m_setup = std::move(setup);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = plainScrollArea(this);
    auto *page = new QWidget(scroll);
    auto *layout = new QVBoxLayout(page);

    // Title row.
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(m_setup.title, page);
    AppText::setRole(title, AppText::Role::display);
    titleRow->addWidget(title);
    titleRow->addStretch();
    // The dialogs pointer is dereferenced here, so the setup must carry one. A missing firmName is
    // replaced by a function that returns an empty string.
    m_export = new ExportMenu(
        m_setup.exportRows, *m_setup.dialogs,
        m_setup.firmName ? m_setup.firmName : std::function<QString()>([] { return QString(); }), page);
    titleRow->addWidget(m_export);
    auto *add = new QPushButton(AppIcons::named(u"add"_s), m_setup.addText, page);
    if (!m_setup.addObjectName.isEmpty())
        add->setObjectName(m_setup.addObjectName);
    add->setAccessibleName(add->text());
    connect(add, &QPushButton::clicked, this, [this] { addRecord(); });
    titleRow->addWidget(add);
    layout->addLayout(titleRow);

    // Period.
    m_period = new PeriodFilterBar(m_setup.range, m_setup.periodChanged, page);
    layout->addWidget(m_period);

    // Totals.
    m_summaryHolder = new QVBoxLayout;
    layout->addLayout(m_summaryHolder);

    // The records.
    auto *card = new QFrame(page);
    card->setProperty("card", true);
    auto *cardLayout = new QVBoxLayout(card);
    auto *heading = new QLabel(u"Transactions"_s, card);
    AppText::setRole(heading, AppText::Role::bold);
    m_search = new QLineEdit(card);
    m_search->setPlaceholderText(u"Search party or number"_s);
    m_search->setAccessibleName(u"Search party or number"_s);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppIcons::search(), QLineEdit::LeadingPosition);
    setTextInputAction(m_search, TextInputAction::search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_setup.searchChanged)
            m_setup.searchChanged(text);
    });
    // Lets eventFilter see Down in the search box before the line edit does.
    m_search->installEventFilter(this);
    if (m_setup.searchBesideHeading) {
        auto *headingRow = new QHBoxLayout;
        headingRow->addWidget(heading);
        headingRow->addStretch();
        m_search->setFixedWidth(240);
        headingRow->addWidget(m_search);
        cardLayout->addLayout(headingRow);
    } else {
        cardLayout->addWidget(heading);
        cardLayout->addWidget(m_search);
    }
    m_bodyHolder = new QVBoxLayout;
    cardLayout->addLayout(m_bodyHolder, 1);
    layout->addWidget(card, 1);
    scroll->setWidget(page);

    m_scope = new KeyboardScope(m_setup.title, m_setup.handlers, scroll, this);
    // The keys that act on a record wait for the table to have a current row.
    m_scope->setAvailableWhen({AppCommand::edit, AppCommand::editSelected, AppCommand::print,
                               AppCommand::delete_, AppCommand::payment},
                              [this] { return currentRecord() >= 0; });
    outer->addWidget(m_scope);

    // Captures the weak pointer, so this callback does not itself keep the holder alive once its
    // owners let go.
    RefreshScope::attach(
        this, [weak = m_setup.holder, reload = m_setup.reload] { return reloadIfAlive(weak, reload); });
    // Recorded before the first body is rendered; resizeEvent then acts only when the answer
    // differs from this one.
    m_wide = isWide(this);
}

// The upper bound matters when the model has shrunk under the table: with 3 rows left, 0 to 2 pass
// and a current record of 3 gives -1. It is also -1 while another kind of body stands, since
// renderBody clears both pointers.
int PeriodListScreen::currentRecord() const
{
    if (!m_table || !m_model)
        return -1;
    const int record = m_table->currentRecord();
    if (record < 0 || record >= m_model->rowCount())
        return -1;
    return record;
}

void PeriodListScreen::showRange(const PeriodRange &range)
{
    if (m_period->range() != range)
        m_period->setRange(range);
}

void PeriodListScreen::noteError(int errorRev, const std::optional<QString> &error, bool held)
{
    // With no records held the failure view shows the text instead.
    if (errorRev == m_lastErrorRev)
        return;
    // The revision is noted even when no notice is shown. A failure at revision 1 with nothing
    // held is therefore not told later, when rows are held and the revision is still 1.
    m_lastErrorRev = errorRev;
    if (error && held)
        showError(this, *error);
}

void PeriodListScreen::showSummary(const QString &title, const QString &total,
                                   const AmountSummaryCard::Lines &lines)
{
    // All texts of the card joined into one key, such as "title|total|name=figure", so that one
    // comparison tells whether anything on it changed.
    QString text = title + u"|"_s + total;
    for (const auto &line : lines)
        text += u"|"_s + line.first + u"="_s + line.second;
    if (m_summary && text == m_summaryText)
        return;
    m_summaryText = text;
    // deleteLater leaves the old card alive until the event loop runs, so it is hidden now to keep
    // it from showing beside the new one.
    if (m_summary) {
        m_summary->hide();
        m_summary->deleteLater();
    }
    m_summary = new AmountSummaryCard(title, total, lines);
    // 360 wide, or as wide as its figures need to read whole (a received and a balance of lakhs do not
    // fit in 360, and the last figure lost its last digit), measured in the type they are drawn in.
    for (QWidget *part : m_summary->findChildren<QWidget *>())
        part->ensurePolished();
    m_summary->setMaximumWidth(std::max(360, m_summary->sizeHint().width()));
    m_summary->setObjectName(u"summaryCard"_s);
    m_summaryHolder->addWidget(m_summary, 0, Qt::AlignLeft);
}

void PeriodListScreen::showBody(LoadStatus status, const std::optional<QString> &error, bool held,
                                bool anyVisible)
{
    // Kept so that resizeEvent can render the same state again without the derived screen's help.
    m_bodyState = BodyState {status, error, held, anyVisible};
    renderBody();
}

void PeriodListScreen::renderBody()
{
    const BodyState &s = m_bodyState;
    // The order of the tests decides. Loading wins even over held records; a failure takes the
    // body only when nothing is held, so a failed reload with visible rows still ends in the table
    // or list. The failure's text is part of its shape, so a different message builds a new view.
    QString shape;
    if (s.status == LoadStatus::initial || s.status == LoadStatus::loading)
        shape = u"loading"_s;
    else if (s.status == LoadStatus::failure && !s.held)
        shape = u"failure|"_s + s.error.value_or(QString());
    else if (!s.anyVisible)
        shape = s.held ? u"nomatch"_s : u"none"_s;
    else
        shape = m_wide ? u"table"_s : u"list"_s;

    // The table widget stays and only its records are replaced. The actions are placed at once, as
    // their cells belong to the records shown before.
    if (shape == m_bodyShape && shape == u"table"_s) {
        fillModel();
        placeActions();
        return;
    }
    // A list is rebuilt on every call, because its rows are made by narrowList and there is no
    // model to refill. The other shapes have nothing new to show.
    if (shape == m_bodyShape && shape != u"list"_s)
        return;
    // Asked before the old body is hidden, since hiding it moves the focus away.
    const bool hadFocus = m_body && m_body->isAncestorOf(QApplication::focusWidget());
    m_bodyShape = shape;
    // The table and its model live inside the body, so their pointers are cleared with it;
    // currentRecord and a placeActions call still waiting in the queue then find no table.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
        m_table = nullptr;
        m_model = nullptr;
    }
    if (shape == u"loading"_s) {
        m_body = new LoadingView;
    } else if (shape.startsWith(u"failure"_s)) {
        m_body = new ErrorRetry(s.error.value_or(u"Could not load"_s), [reload = m_setup.reload] {
            if (reload)
                reload();
        });
    } else if (shape == u"none"_s) {
        m_body = new EmptyState(AppIcons::named(m_setup.emptyIcon), u"No transactions to show"_s,
                                m_setup.emptyText, EmptyState::Action {m_setup.addText, [this] {
                                                                           addRecord();
                                                                       }});
    } else if (shape == u"nomatch"_s) {
        m_body = new EmptyState(AppIcons::named(m_setup.emptyIcon), u"No matching transactions"_s);
    } else if (shape == u"table"_s) {
        m_body = buildTable();
    } else {
        m_body = narrowList();
    }
    m_bodyHolder->addWidget(m_body);
    // Focus that was inside the old body goes to the new table; other bodies do not take it.
    if (hadFocus && m_table)
        m_table->tableView()->setFocus();
}

// The model is made with the box as its parent, so it goes when the body is deleted. The signals
// are connected before the first fill.
QWidget *PeriodListScreen::buildTable()
{
    auto *box = new QWidget;
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_model = createModel(box);
    PagedDataTable::Options options;
    options.searchable = false;
    options.sortColumn = m_setup.sortColumn;
    options.ascending = false;
    m_table = new PagedDataTable(m_model, options, box);
    m_table->tableView()->setAccessibleName(m_setup.title);
    m_table->tableView()->installEventFilter(this);
    boxLayout->addWidget(m_table);
    QHeaderView *header = m_table->tableView()->horizontalHeader();
    // Order matters: the first call sets the mode of every column, the second takes the stretch
    // column out of it. placeActions later fixes the last column.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(m_setup.stretchColumn, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    connect(m_table, &PagedDataTable::rowActivated, this, [this](int record) {
        if (m_model && record >= 0 && record < m_model->rowCount())
            activateRecord(record);
    });
    // This is the model the view shows, whose rows can be in another order than those of m_model.
    // A reset drops the widgets laid over the cells, and a new order can put another record under
    // a row, so each such change asks for a new placement.
    TableRowsModel *shown = m_table->model();
    connect(shown, &QAbstractItemModel::modelReset, this, &PeriodListScreen::queuePlaceActions);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &PeriodListScreen::queuePlaceActions);
    connect(shown, &QAbstractItemModel::rowsInserted, this, &PeriodListScreen::queuePlaceActions);
    connect(shown, &QAbstractItemModel::rowsRemoved, this, &PeriodListScreen::queuePlaceActions);
    fillModel();
    placeActions();
    return box;
}

// Several signals from one change, say a removal and then an insertion, end in a single placement,
// run from the event loop once the view has handled them. The flag is cleared before placeActions
// so that a change raised during it can queue another.
void PeriodListScreen::queuePlaceActions()
{
    if (m_placeQueued)
        return;
    m_placeQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_placeQueued = false;
        placeActions();
    });
}

void PeriodListScreen::placeActions()
{
    if (!m_table || !m_model)
        return;
    TableRowsModel *shown = m_table->model();
    QTableView *view = m_table->tableView();
    const int column = m_model->columnCount() - 1;
    int width = 0;
    // Rows are walked as shown and translated to records: if shown row 0 stands for record 4, its
    // cell is made for record 4. Rows without a record in the model are skipped.
    for (int row = 0; row < shown->rowCount(); ++row) {
        const int record = shown->sourceRow(row);
        if (record < 0 || record >= m_model->rowCount())
            continue;
        QWidget *cell = actionsCell(record, view);
        // The view takes ownership of the cell and deletes the one it replaces, so repeated
        // placements do not pile up widgets.
        view->setIndexWidget(shown->index(row, column), cell);
        // Measured once placed, with the fonts and sheets it is drawn with ("Convert" was cut).
        for (QWidget *part : cell->findChildren<QWidget *>())
            part->ensurePolished();
        cell->setMinimumWidth(cell->sizeHint().width());
        width = std::max(width, cell->sizeHint().width());
    }
    QHeaderView *header = view->horizontalHeader();
    // With a widest cell of 90 this is 98, and a heading that needs 110 raises it to 110 when the
    // heading counts. With no rows it is 8, and the floor of 60 below applies.
    int fit = width + 8;
    if (m_setup.actionsFitHeading) {
        // Wide enough for its buttons and for its heading, measured as the header draws it: in the
        // heading's own type and padding, which are not the header widget's font ("Actions" lost its "s").
        // The column is never sorted, so its heading needs no room for the sort arrow that the header's
        // measure keeps in every heading (that room came off the party's column).
        header->ensurePolished();
        const bool arrows = header->isSortIndicatorShown();
        header->setSortIndicatorShown(false);
        fit = std::max(fit, header->sectionSizeHint(column));
        header->setSortIndicatorShown(arrows);
    }
    // Fixed takes the column out of the ResizeToContents mode set in buildTable, under which a
    // width set from code would not hold.
    header->setSectionResizeMode(column, QHeaderView::Fixed);
    header->resizeSection(column, std::max(fit, 60));
}

// Called only while a table stands, as it uses m_table unchecked. False leaves the key to the
// table, which is how Enter on a plain button still reaches the row.
bool PeriodListScreen::pressCellButton(const QKeyEvent *key)
{
    // The keypad flag is dropped so that Enter on the number pad counts as unmodified; macOS also
    // sets it on the arrow keys, which would spoil Alt+Down.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool space = key->key() == Qt::Key_Space && mods == Qt::NoModifier;
    const bool enter =
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
    const bool altDown = key->key() == Qt::Key_Down && mods == Qt::AltModifier;
    if (!space && !enter && !altDown)
        return false;
    QTableView *view = m_table->tableView();
    QWidget *cell = view->currentIndex().isValid() ? view->indexWidget(view->currentIndex()) : nullptr;
    if (!cell)
        return false;
    // The first button that is enabled and not hidden within its cell gets the key; later ones in
    // the same cell are passed over.
    QAbstractButton *first = nullptr;
    for (auto *button : cell->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(cell) && button->isEnabled()) {
            first = button;
            break;
        }
    }
    if (!first)
        return false;
    auto *tool = qobject_cast<QToolButton *>(first);
    if (tool && tool->menu()) {
        tool->menu()->popup(tool->mapToGlobal(tool->rect().bottomLeft()));
        return true;
    }
    if (!space)
        return false;
    first->click();
    return true;
}

bool PeriodListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Down from the search box goes to the first row.
        if (watched == m_search && key->key() == Qt::Key_Down && m_table) {
            // A row that was current before stays current; the first row is chosen only when there
            // is none.
            m_table->tableView()->setFocus();
            if (!m_table->tableView()->currentIndex().isValid())
                m_table->tableView()->setCurrentIndex(m_table->model()->index(0, 0));
            return true;
        }
        // Space, Enter or Alt+Down on a cell holding a drop-down button (a row's "Convert") opens its list,
        // and Space presses a cell's plain button; Enter elsewhere opens the row.
        if (m_table && watched == m_table->tableView() && pressCellButton(key))
            return true;
        // The menu key (or Shift+F10) opens the current row's menu.
        if (m_table && watched == m_table->tableView() && isRowMenuKey(*key)) {
            const int record = currentRecord();
            if (record >= 0) {
                QTableView *view = m_table->tableView();
                // A new menu is made for each press and deletes itself on closing; otherwise they
                // would gather as children of the screen.
                QMenu *menu = recordMenu(record, this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                // visualRect answers in the viewport's coordinates, so the viewport and not the
                // view has to map the point to the screen.
                const QRect cell = view->visualRect(view->currentIndex());
                menu->popup(view->viewport()->mapToGlobal(cell.bottomLeft()));
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PeriodListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can arrive before setUp has made the holder, and then there is no body to render.
    if (!m_bodyHolder)
        return;
    const bool wide = isWide(this);
    if (wide == m_wide)
        return;
    m_wide = wide;
    // With the shape forgotten, renderBody cannot match it and rebuilds whichever body stands,
    // including those whose shape does not depend on the width.
    m_bodyShape.clear();
    renderBody();
}

} // namespace orvane

#include "moc_period_list_screen.cpp"

#include "shared/paged_list_pane.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

#include "core/keyboard/focus_keeper.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/ordered_focus.h"
#include "core/keyboard/row_navigation.h"
#include "shared/app_icons.h"
#include "shared/paged_frame.h"
#include "shared/pull_to_refresh.h"
#include "shared/tab_chain.h"
#include "shared/table_pager.h"
#include "shared/table_view_cubit.h"
#include "shared/visible_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// A row control's own focus policy, kept while the list takes Tab away from rows other than the current.
constexpr const char *ownPolicyKey = "listPaneOwnFocusPolicy";

int ownPolicy(const QWidget *w)
{
    const QVariant kept = w->property(ownPolicyKey);
    return kept.isValid() ? kept.toInt() : int(w->focusPolicy());
}

// The controls of a row that Tab stops at while the row is the current one, the row itself first.
QList<QWidget *> stopsOf(QWidget *row)
{
    QList<QWidget *> stops;
    if (!row)
        return stops;
    if (ownPolicy(row) & Qt::TabFocus)
        stops << row;
    const auto children = row->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (ownPolicy(w) & Qt::TabFocus)
            stops << w;
    }
    return stops;
}

// Where the focus goes in a row: the first of its stops that is shown.
QWidget *pointOf(QWidget *row)
{
    const auto stops = stopsOf(row);
    for (QWidget *w : stops) {
        if (!w->isHidden())
            return w;
    }
    return nullptr;
}

} // namespace

PagedListPane::PagedListPane(QStringList headings, QList<QVariantList> sortValues, ItemBuilder itemBuilder,
                             QString emptyText, std::optional<RefreshScope::Action> onRefresh, int pageSize,
                             QWidget *parent)
    : QWidget(parent)
    , m_headings(std::move(headings))
    , m_builder(std::move(itemBuilder))
    , m_emptyText(std::move(emptyText))
    , m_cubit(std::make_shared<TableViewCubit>())
{
    QList<TableRowData> rows;
    rows.reserve(sortValues.size());
    for (auto &values : sortValues) {
        TableRowData r;
        r.sortValues = std::move(values);
        rows << r;
    }
    m_rows = std::make_shared<PreparedRows>(std::move(rows));
    if (pageSize != 25)
        m_cubit->pageSize(pageSize);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(content);
    bar->setObjectName(QStringLiteral("paneHeadings"));
    bar->setAttribute(Qt::WA_StyledBackground);
    AppSurface::set(bar, AppSurface::Kind::headingBar);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 6, 12, 6);
    for (int i = 0; i < m_headings.size(); ++i) {
        auto *b = new QToolButton(bar);
        AppSurface::set(b, AppSurface::Kind::headingButton);
        b->setText(m_headings.at(i));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
        connect(b, &QToolButton::clicked, this, [this, i] { m_cubit->sort(i); });
        // Absolute: the button's right-to-left direction would otherwise mirror the first heading to the
        // right.
        barLayout->addWidget(b, i == 0 ? 1 : 0,
                             Qt::AlignAbsolute | (i == 0 ? Qt::AlignLeft : Qt::AlignRight));
        m_headingButtons << b;
    }
    layout->addWidget(bar);

    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the rows, never to the frame around them, which shows no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(m_body);
    m_scroll = scroll;
    m_list = new PullToRefresh(scroll, std::move(onRefresh), content);
    // A focus lost with a rebuilt row or detail comes back to the list.
    FocusKeeper::markHome(m_list);
    layout->addWidget(m_list, 1);

    m_empty = new QLabel(m_emptyText, content);
    m_empty->setAlignment(Qt::AlignCenter);
    AppText::setRole(m_empty, AppText::Role::muted);
    layout->addWidget(m_empty, 1);

    const PagedFrame frame = finishPagedFrame(this, content, layout, m_cubit.get());
    m_pager = frame.pager;
    m_navigation = frame.navigation;
    // Home, End and the page keys find the rows here: only one of them is in Tab order.
    m_navigation->setRowPoints([this] { return rowPoints(); });

    connect(m_cubit.get(), &HolderBase::changed, this, &PagedListPane::render);
    render();
}

PagedListPane::~PagedListPane()
{
    m_cubit->close();
}

QToolButton *PagedListPane::heading(int index) const
{
    return index >= 0 && index < m_headingButtons.size() ? m_headingButtons.at(index) : nullptr;
}

void PagedListPane::chainAfter(QWidget *previous)
{
    // Every row in its place, also those out of Tab order now: each may become the current one.
    QList<QWidget *> stops;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (ownPolicy(w) & Qt::TabFocus))
            stops << w;
    }
    chainTabsAfter(previous, stops);
}

bool PagedListPane::focusFirstRow()
{
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        if (focusRowAt(i))
            return true;
    }
    return false;
}

bool PagedListPane::focusCurrentRow()
{
    return (m_tabRow >= 0 && focusRowAt(m_tabRow)) || focusFirstRow();
}

void PagedListPane::setCurrentRecord(int index)
{
    m_currentRecord = index;
    if (const int position = int(m_shown.indexOf(index)); position >= 0)
        setTabRow(position);
}

void PagedListPane::setTabRow(int position)
{
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        for (QWidget *w : stopsOf(m_rowWidgets.at(i))) {
            const int own = ownPolicy(w);
            w->setProperty(ownPolicyKey, own);
            w->setFocusPolicy(Qt::FocusPolicy(i == position ? own : own & ~int(Qt::TabFocus)));
            OrderedFocus::setParked(w, i != position);
        }
    }
    m_tabRow = position;
}

bool PagedListPane::focusRowAt(int position)
{
    QWidget *row = m_rowWidgets.value(position);
    QWidget *point = row && !row->isHidden() ? pointOf(row) : nullptr;
    if (!point)
        return false;
    setTabRow(position);
    point->setFocus(Qt::TabFocusReason);
    if (m_scroll)
        m_scroll->ensureWidgetVisible(point, 0, 0);
    return true;
}

int PagedListPane::rowPositionOf(const QWidget *widget) const
{
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        QWidget *row = m_rowWidgets.at(i);
        if (row && (row == widget || row->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

QList<QWidget *> PagedListPane::rowPoints() const
{
    QList<QWidget *> points;
    for (QWidget *row : m_rowWidgets) {
        if (QWidget *point = row && !row->isHidden() ? pointOf(row) : nullptr)
            points << point;
    }
    return points;
}

bool PagedListPane::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const int position = widget ? rowPositionOf(widget) : -1;
    if (position < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // A click or a key that brings the focus to a row makes it the list's Tab stop. Every key that
        // moves the focus to another record's row (the arrows here; Home, End, the page keys and the first
        // and last record through the row navigation) walks the choice there.
        if (position != m_tabRow)
            setTabRow(position);
        const int record = m_shown.value(position);
        const bool moved = m_currentRecord != record;
        m_currentRecord = record;
        if (moved && m_onWalk)
            m_onWalk(record);
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && !isTypingTarget(widget)) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            for (int to = position + step; to >= 0 && to < m_rowWidgets.size(); to += step) {
                if (focusRowAt(to))
                    break;
            }
            return true; // at the ends too: the rows stay where they are
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PagedListPane::render()
{
    const auto &state = m_cubit->state();
    // No search: the pane ignores the query (the screen filters its records itself).
    TableViewState sortOnly;
    sortOnly.sortColumn = state.sortColumn;
    sortOnly.ascending = state.ascending;
    const std::vector<int> &order = m_rows->visible(sortOnly);
    const int total = static_cast<int>(order.size());
    const PageSlice slice = pageSlice(total, state.page, state.pageSize);

    for (int i = 0; i < m_headingButtons.size(); ++i) {
        const bool sorted = state.sortColumn == i;
        m_headingButtons.at(i)->setIcon(!sorted
                                            ? QIcon()
                                            : (state.ascending ? AppIcons::arrowUp(AppColors::muted())
                                                               : AppIcons::arrowDown(AppColors::muted())));
    }

    // A row that had the focus hands it to the same record's new row (the one in its place when the
    // record left the page), never out of the list.
    QWidget *focus = window()->focusWidget();
    const int focusedPosition = focus && m_body->isAncestorOf(focus) ? rowPositionOf(focus) : -1;
    const int focusedRecord = m_shown.value(focusedPosition, -1);
    if (focusedPosition >= 0)
        focus->clearFocus();
    auto *bodyLayout = m_body->layout();
    m_rowWidgets.clear(); // before the rows go: their focus moves while they do
    while (QLayoutItem *item = bodyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown.clear();
    for (int k = slice.begin; k < slice.end; ++k) {
        const int index = order[static_cast<size_t>(k)];
        if (k > slice.begin) {
            auto *line = new QFrame(m_body);
            line->setFixedHeight(1);
            AppSurface::set(line, AppSurface::Kind::divider);
            bodyLayout->addWidget(line);
        }
        QWidget *w = m_builder ? m_builder(index) : nullptr;
        if (w)
            bodyLayout->addWidget(w);
        m_shown << index;
        m_rowWidgets << w;
    }
    for (QWidget *row : m_rowWidgets) {
        for (QWidget *stop : stopsOf(row))
            stop->installEventFilter(this);
    }
    const int current = m_currentRecord ? int(m_shown.indexOf(*m_currentRecord)) : -1;
    setTabRow(current >= 0 ? current : 0);
    static_cast<QVBoxLayout *>(bodyLayout)->addStretch();
    if (focusedPosition >= 0 && !m_rowWidgets.isEmpty()) {
        const int again = int(m_shown.indexOf(focusedRecord));
        if (!focusRowAt(again >= 0 ? again : std::min(focusedPosition, int(m_rowWidgets.size()) - 1)))
            focusFirstRow();
    }
    m_list->setVisible(total > 0);
    m_empty->setVisible(total == 0);

    const bool showPager = total > state.pageSize;
    m_pager->setVisible(showPager);
    if (showPager)
        m_pager->setModel(
            TablePager::Model {true, total, slice.shownPage, slice.pageCount, state.pageSize, false});

    auto go = [this](int p) {
        return RowNavigation::PageAction([this, p] { m_cubit->goTo(p); });
    };
    const bool forward = slice.shownPage < slice.pageCount - 1;
    const bool back = slice.shownPage > 0;
    m_navigation->setOnNextPage(forward ? go(slice.shownPage + 1) : RowNavigation::PageAction());
    m_navigation->setOnLastPage(forward ? go(slice.pageCount - 1) : RowNavigation::PageAction());
    m_navigation->setOnPreviousPage(back ? go(slice.shownPage - 1) : RowNavigation::PageAction());
    m_navigation->setOnFirstPage(back ? go(0) : RowNavigation::PageAction());
}

} // namespace orvane

#include "moc_paged_list_pane.cpp"

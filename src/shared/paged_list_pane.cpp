#include "shared/paged_list_pane.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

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
#include <QLabel>
#include <QLayoutItem>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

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
    m_list = new PullToRefresh(scroll, std::move(onRefresh), content);
    layout->addWidget(m_list, 1);

    m_empty = new QLabel(m_emptyText, content);
    m_empty->setAlignment(Qt::AlignCenter);
    AppText::setRole(m_empty, AppText::Role::muted);
    layout->addWidget(m_empty, 1);

    const PagedFrame frame = finishPagedFrame(this, content, layout, m_cubit.get());
    m_pager = frame.pager;
    m_navigation = frame.navigation;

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
    chainTabsAfter(previous, tabStopsUnder(this));
}

bool PagedListPane::focusFirstRow()
{
    auto *bodyLayout = m_body->layout();
    for (int i = 0; i < bodyLayout->count(); ++i) {
        QWidget *row = bodyLayout->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        QWidget *target = (row->focusPolicy() & Qt::TabFocus) ? row : nullptr;
        for (QWidget *w = row->nextInFocusChain(); !target && w && w != row; w = w->nextInFocusChain()) {
            if (!row->isAncestorOf(w))
                break;
            if ((w->focusPolicy() & Qt::TabFocus) && !w->isHidden())
                target = w;
        }
        if (target) {
            target->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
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
        m_headingButtons.at(i)->setIcon(!sorted ? QIcon()
                                                : (state.ascending
                                                       ? AppIcons::arrowUp(AppColors::muted())
                                                       : AppIcons::arrowDown(AppColors::muted())));
    }

    auto *bodyLayout = m_body->layout();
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
        if (QWidget *w = m_builder ? m_builder(index) : nullptr)
            bodyLayout->addWidget(w);
        m_shown << index;
    }
    static_cast<QVBoxLayout *>(bodyLayout)->addStretch();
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

#include "shared/paged_data_table.h"

#include "core/keyboard/row_navigation.h"
#include "shared/app_icons.h"
#include "shared/empty_state.h"
#include "shared/paged_frame.h"
#include "shared/table_pager.h"
#include "shared/table_rows_model.h"
#include "shared/table_view_cubit.h"
#include "shared/visible_rows.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace orvane {

namespace {

QString noMatchTitle(const QString &query)
{
    return QStringLiteral("Nothing matches \"") + query + QLatin1Char('"');
}

} // namespace

PagedDataTable::PagedDataTable(QList<TableColumnSpec> columns, QList<TableRowData> rows, Options options,
                               QWidget *parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
    , m_rows(std::make_shared<PreparedRows>(std::move(rows)))
    , m_options(std::move(options))
    , m_cubit(std::make_shared<TableViewCubit>(m_options.sortColumn, m_options.ascending))
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    if (m_options.searchable && !m_options.keepOrder) {
        m_search = new QLineEdit(content);
        m_search->setFixedWidth(300);
        m_search->setPlaceholderText(m_options.searchHint);
        m_search->setAccessibleName(m_options.searchHint.isEmpty() ? QStringLiteral("Search")
                                                                   : m_options.searchHint);
        m_search->addAction(AppIcons::search(QColor(0x6B, 0x72, 0x80)), QLineEdit::LeadingPosition);
        m_search->setClearButtonEnabled(true);
        connect(m_search, &QLineEdit::textEdited, this,
                [this](const QString &text) { m_cubit->search(text); });
        layout->addWidget(m_search, 0, Qt::AlignLeft);
    }

    m_model = new TableRowsModel(this);
    m_model->setColumns(m_columns);
    m_view = new QTableView(content);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setSortingEnabled(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(40);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setMinimumSectionSize(60);
    m_view->horizontalHeader()->setSectionsClickable(!m_options.keepOrder);
    m_view->horizontalHeader()->setSortIndicatorShown(!m_options.keepOrder);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setStyleSheet(
        QStringLiteral("QTableView::item { border-bottom: 1px solid #E5E7EB; padding: 0 14px; }"));
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_options.keepOrder || column < 0 || column >= m_columns.size()
            || !m_columns.at(column).sortable) {
            render(); // puts the sort mark back where the state has it
            return;
        }
        m_cubit->sort(column);
    });
    connect(m_view, &QTableView::clicked, this, &PagedDataTable::tap);
    connect(m_view, &QTableView::activated, this, &PagedDataTable::tap);
    layout->addWidget(m_view, 1);

    m_noMatchBox = new QWidget(content);
    m_noMatchBox->setFixedHeight(260);
    auto *noMatchLayout = new QVBoxLayout(m_noMatchBox);
    noMatchLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_noMatchBox);

    const PagedFrame frame = finishPagedFrame(this, content, layout, m_cubit.get());
    m_pager = frame.pager;
    m_navigation = frame.navigation;

    connect(m_cubit.get(), &HolderBase::changed, this, &PagedDataTable::render);
    render();
}

PagedDataTable::~PagedDataTable()
{
    m_cubit->close();
}

void PagedDataTable::setRows(QList<TableRowData> rows)
{
    m_rows = std::make_shared<PreparedRows>(std::move(rows));
    render();
}

void PagedDataTable::tap(const QModelIndex &index)
{
    const TableRowData *row = m_model->rowAt(index.row());
    if (row && row->onTap)
        row->onTap();
}

void PagedDataTable::render()
{
    const auto &state = m_cubit->state();
    std::vector<int> shown = m_options.keepOrder ? m_rows->unpinned() : m_rows->visible(state);
    const int total = static_cast<int>(shown.size());
    const int perPage = m_options.keepOrder ? std::max(1, total) : state.pageSize;
    const PageSlice slice = pageSlice(total, state.page, perPage);
    m_shownPage = slice.shownPage;
    m_pageCount = slice.pageCount;

    std::vector<int> page(shown.begin() + slice.begin, shown.begin() + slice.end);
    const bool lastPage = slice.shownPage == slice.pageCount - 1;
    if (lastPage && total > 0) {
        for (int i : m_rows->pinned())
            page.push_back(i);
    }
    m_model->setPage(m_rows, std::move(page));

    const bool any = total > 0;
    m_view->setVisible(any);
    m_noMatchBox->setVisible(!any);
    if (!any) {
        delete m_noMatch;
        m_noMatch = new EmptyState(AppIcons::searchOff(), noMatchTitle(state.query),
                                   QStringLiteral("Try fewer words or clear the search."), std::nullopt,
                                   m_noMatchBox);
        m_noMatchBox->layout()->addWidget(m_noMatch);
    }

    if (!m_options.keepOrder && state.sortColumn)
        m_view->horizontalHeader()->setSortIndicator(
            *state.sortColumn, state.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    else
        m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);

    const bool showPager = !m_options.keepOrder && (total > 10 || state.pageSize != 25);
    m_pager->setVisible(showPager);
    if (showPager)
        m_pager->setModel(TablePager::Model {false, total, slice.shownPage, slice.pageCount, state.pageSize,
                                             total != m_rows->unpinnedCount()});

    const int shownPage = slice.shownPage;
    const int pageCount = slice.pageCount;
    auto go = [this](int p) {
        return RowNavigation::PageAction([this, p] { m_cubit->goTo(p); });
    };
    const bool forward = !m_options.keepOrder && shownPage < pageCount - 1;
    const bool back = !m_options.keepOrder && shownPage > 0;
    m_navigation->setOnNextPage(forward ? go(shownPage + 1) : RowNavigation::PageAction());
    m_navigation->setOnLastPage(forward ? go(pageCount - 1) : RowNavigation::PageAction());
    m_navigation->setOnPreviousPage(back ? go(shownPage - 1) : RowNavigation::PageAction());
    m_navigation->setOnFirstPage(back ? go(0) : RowNavigation::PageAction());
}

} // namespace orvane

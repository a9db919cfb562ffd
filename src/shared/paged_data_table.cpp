#include "shared/paged_data_table.h"

#include "core/keyboard/focus_keeper.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/row_navigation.h"
#include "core/keyboard/scroll_focus.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/empty_state.h"
#include "shared/paged_frame.h"
#include "shared/table_export.h"
#include "shared/table_pager.h"
#include "shared/table_roles.h"
#include "shared/table_rows_model.h"
#include "shared/table_view_cubit.h"
#include "shared/visible_rows.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace orvane {

namespace {

QString noMatchTitle(const QString &query)
{
    return QStringLiteral("Nothing matches \"") + query + QLatin1Char('"');
}

constexpr char kRowFocusPolicy[] = "orvaneRowFocusPolicy";

// The sorted heading's arrow points up over the smallest-first order and down over the largest-first one,
// like the sort arrows of the program's other lists. The toolkit's header asks its style for the arrow the
// other way round.
// The headings are reached from the keyboard as one stop of the Tab chain, before the rows: Left and Right
// choose among the headings that sort, Space or Enter sorts by the chosen one as a click does, and Down goes
// on to the rows.
class SortArrowHeader : public QHeaderView
{
public:
    explicit SortArrowHeader(QAbstractItemView *table)
        : QHeaderView(Qt::Horizontal, table)
        , m_table(table)
    {
        // As the table's own header is made.
        setSectionsClickable(true);
        setHighlightSections(true);
        setFocusPolicy(Qt::NoFocus);
    }

    // Which headings sort; with none (or none given) the headings are no Tab stop.
    void setSortable(std::function<bool(int)> sortable)
    {
        m_sortable = std::move(sortable);
        setFocusPolicy(m_sortable ? Qt::TabFocus : Qt::NoFocus);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        if (option->sortIndicator == QStyleOptionHeader::SortUp)
            option->sortIndicator = QStyleOptionHeader::SortDown;
        else if (option->sortIndicator == QStyleOptionHeader::SortDown)
            option->sortIndicator = QStyleOptionHeader::SortUp;
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        if (!hasFocus() || logicalIndex != m_chosen)
            return;
        painter->save();
        painter->setClipRect(rect); // the style leaves none that takes a stroke
        painter->setPen(QPen(AppColors::primary(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5));
        painter->restore();
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // The sorted heading first, else the first that sorts.
        if (!sorts(m_chosen))
            m_chosen = sorts(sortIndicatorSection()) ? sortIndicatorSection() : next(-1, 1);
        scrollToChosen();
        QHeaderView::focusInEvent(event);
        viewport()->update();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QHeaderView::focusOutEvent(event);
        viewport()->update();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->modifiers() & ~Qt::KeypadModifier) {
            QHeaderView::keyPressEvent(event);
            return;
        }
        const int leftToRight = isRightToLeft() ? -1 : 1;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int step = event->key() == Qt::Key_Right ? leftToRight : -leftToRight;
            if (const int section = next(visualIndex(m_chosen), step); section >= 0) {
                m_chosen = section;
                scrollToChosen();
                viewport()->update();
            }
            break;
        }
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (sorts(m_chosen))
                Q_EMIT sectionClicked(m_chosen);
            break;
        case Qt::Key_Down:
            m_table->setFocus(Qt::OtherFocusReason);
            break;
        default:
            QHeaderView::keyPressEvent(event);
            return;
        }
        event->accept();
    }

private:
    bool sorts(int section) const
    {
        return section >= 0 && section < count() && !isSectionHidden(section) && m_sortable
            && m_sortable(section);
    }

    // The next heading that sorts from the visual position `from` in the direction `step`, or -1.
    int next(int from, int step) const
    {
        for (int visual = from + step; visual >= 0 && visual < count(); visual += step) {
            if (const int section = logicalIndex(visual); sorts(section))
                return section;
        }
        return -1;
    }

    void scrollToChosen()
    {
        if (sorts(m_chosen))
            m_table->scrollTo(m_table->model()->index(0, m_chosen), QAbstractItemView::EnsureVisible);
    }

    QAbstractItemView *m_table;
    std::function<bool(int)> m_sortable;
    int m_chosen = -1;
};

QVariant sortValueOf(const QAbstractItemModel *model, int row, int column)
{
    const QModelIndex index = model->index(row, column);
    const QVariant value = index.data(TableRoles::sort);
    return value.isValid() ? value : index.data(Qt::DisplayRole);
}

} // namespace

PagedDataTable::PagedDataTable(QAbstractItemModel *records, Options options, QWidget *parent)
    : QWidget(parent)
    , m_records(records)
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
        setTextInputAction(m_search, TextInputAction::search); // Ctrl+F comes here
        m_search->setAccessibleName(m_options.searchHint.isEmpty() ? QStringLiteral("Search")
                                                                   : m_options.searchHint);
        m_search->addAction(AppIcons::search(AppColors::muted()), QLineEdit::LeadingPosition);
        m_search->setClearButtonEnabled(true);
        connect(m_search, &QLineEdit::textEdited, this, &PagedDataTable::queueSearch);
        layout->addWidget(m_search, 0, Qt::AlignLeft);
    }

    m_model = new TableRowsModel(m_records, this);
    m_view = new QTableView(content);
    auto *header = new SortArrowHeader(m_view);
    m_view->setHorizontalHeader(header);
    // A focus lost with a rebuilt cell comes back to the same record's cell, else to the table.
    FocusKeeper::setRowKeyRole(m_view, TableRoles::key);
    FocusKeeper::markHome(m_view);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows move between the cells; Tab and Shift+Tab go on to the page's other controls.
    m_view->setTabKeyNavigation(false);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setSortingEnabled(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(40);
    // Columns fit what the page shows and the last takes the room left; a table wider than its space
    // scrolls sideways rather than cutting its texts.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setMinimumSectionSize(60);
    m_view->horizontalHeader()->setSectionsClickable(!m_options.keepOrder);
    m_view->horizontalHeader()->setSortIndicatorShown(!m_options.keepOrder);
    if (!m_options.keepOrder) {
        header->setSortable([this](int column) { return sortsBy(column); });
    }
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    AppSurface::set(m_view, AppSurface::Kind::ruledTable);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!sortsBy(column)) {
            render(); // puts the sort mark back where the state has it
            return;
        }
        m_cubit->sort(column);
    });
    auto activate = [this](const QModelIndex &index) {
        const int record = m_model->sourceRow(index.row());
        if (record >= 0)
            Q_EMIT rowActivated(record);
    };
    connect(m_view, &QTableView::clicked, this, activate);
    connect(m_view, &QTableView::activated, this, [this, activate](const QModelIndex &index) {
        // Enter on a button in a cell is that button's (the shortcuts press it once the key has passed the
        // table): it does not also open the row.
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus != m_view && m_view->isAncestorOf(focus))
            return;
        activate(index);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PagedDataTable::rememberCurrent);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PagedDataTable::queueRowActions);
    // A table inside a page that scrolls as a whole: the cell the keys move to is brought into the page's
    // view too, not only into the table's.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid() || !m_view->hasFocus())
                    return;
                const QRect cell = m_view->visualRect(current).intersected(m_view->viewport()->rect());
                revealRect(m_view->viewport(), cell);
            });
    // Buttons a screen puts into the cells arrive after the rows.
    m_view->viewport()->installEventFilter(this);
    layout->addWidget(m_view, 1);

    m_noMatchBox = new QWidget(content);
    m_noMatchBox->setFixedHeight(260);
    auto *noMatchLayout = new QVBoxLayout(m_noMatchBox);
    noMatchLayout->setContentsMargins(0, 0, 0, 0);
    m_noMatch =
        new EmptyState(AppIcons::searchOff(), noMatchTitle(QString()),
                       QStringLiteral("Try fewer words or clear the search."), std::nullopt, m_noMatchBox);
    noMatchLayout->addWidget(m_noMatch);
    layout->addWidget(m_noMatchBox);

    const PagedFrame frame = finishPagedFrame(this, content, layout, m_cubit.get());
    m_pager = frame.pager;
    m_navigation = frame.navigation;
    // The headings come before the rows in the Tab chain. Placed once the pager's buttons exist: with no
    // other stop in the chain, the headings would count as coming before the rows already (the chain is a
    // ring) and stay after them.
    if (header->focusPolicy() != Qt::NoFocus)
        QWidget::setTabOrder(header, m_view);

    // Any change of the records reads them again; the search, sort, page and selection stay.
    connect(m_records, &QAbstractItemModel::modelReset, this, &PagedDataTable::reload);
    connect(m_records, &QAbstractItemModel::layoutChanged, this, &PagedDataTable::reload);
    connect(m_records, &QAbstractItemModel::rowsInserted, this, &PagedDataTable::reload);
    connect(m_records, &QAbstractItemModel::rowsRemoved, this, &PagedDataTable::reload);
    connect(m_records, &QAbstractItemModel::rowsMoved, this, &PagedDataTable::reload);
    connect(m_records, &QAbstractItemModel::dataChanged, this, &PagedDataTable::reload);

    connect(m_cubit.get(), &HolderBase::changed, this, &PagedDataTable::render);
    reload();
}

bool PagedDataTable::sortsBy(int column) const
{
    if (m_options.keepOrder || column < 0 || column >= m_records->columnCount())
        return false;
    const QVariant sortable = m_records->headerData(column, Qt::Horizontal, TableRoles::sortable);
    return !sortable.isValid() || sortable.toBool();
}

PagedDataTable::~PagedDataTable()
{
    m_cubit->close();
}

void PagedDataTable::reload()
{
    const int count = m_records->rowCount();
    const int columns = m_records->columnCount();
    std::vector<QString> texts;
    std::vector<bool> pinned;
    std::vector<QVariant> keys;
    texts.reserve(static_cast<size_t>(count));
    pinned.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        const QModelIndex first = m_records->index(r, 0);
        const QVariant search = first.data(TableRoles::search);
        if (search.isValid()) {
            texts.push_back(search.toString());
        } else {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << m_records->index(r, c).data(Qt::DisplayRole).toString();
            texts.push_back(cells.join(QLatin1Char(' ')));
        }
        pinned.push_back(first.data(TableRoles::pinned).toBool());
    }
    QAbstractItemModel *records = m_records;
    m_rows = std::make_unique<PreparedRows>(texts, std::move(pinned), [records](int row, int column) {
        return sortValueOf(records, row, column);
    });

    // The current record is found again by its key; without one it is let go.
    m_currentRecord = -1;
    if (m_currentKey.isValid()) {
        for (int r = 0; r < count; ++r) {
            if (m_records->index(r, 0).data(TableRoles::key) == m_currentKey) {
                m_currentRecord = r;
                break;
            }
        }
    }
    if (columns != m_model->columnCount()) {
        m_rendering = true;
        m_model->resetFromSource({});
        m_rendering = false;
    }
    // The page may name the same rows as before while their records are new ones.
    m_recordsChanged = true;
    render();
}

bool PagedDataTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::ChildAdded)
        queueRowActions();
    if (watched == m_view->viewport() && event->type() == QEvent::ToolTip) {
        // A text cut to its column's width is read whole over its cell.
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.isValid() && !index.data(Qt::ToolTipRole).isValid() && !text.isEmpty()
            && m_view->sizeHintForIndex(index).width() > m_view->visualRect(index).width()) {
            QToolTip::showText(help->globalPos(), text, m_view->viewport(), m_view->visualRect(index));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PagedDataTable::queueRowActions()
{
    if (m_rowActionsQueued)
        return;
    m_rowActionsQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rowActionsQueued = false;
        keepRowActionsOnCurrent();
    });
}

void PagedDataTable::keepRowActionsOnCurrent()
{
    // Tab from the table goes to the buttons of the current row only (then on to the page), not through
    // the buttons of every row; the arrows choose the row.
    const int current = m_view->currentIndex().row();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            QWidget *cell = m_view->indexWidget(m_model->index(row, column));
            if (!cell)
                continue;
            QList<QWidget *> controls = cell->findChildren<QWidget *>();
            controls.prepend(cell);
            for (QWidget *w : controls) {
                QVariant own = w->property(kRowFocusPolicy);
                if (!own.isValid()) {
                    if (w->focusPolicy() == Qt::NoFocus)
                        continue;
                    own = int(w->focusPolicy());
                    w->setProperty(kRowFocusPolicy, own);
                }
                w->setFocusPolicy(row == current ? Qt::FocusPolicy(own.toInt()) : Qt::NoFocus);
            }
        }
    }
}

void PagedDataTable::queueSearch(const QString &text)
{
    // Keys typed faster than the table can show them are taken together on the next turn of the loop.
    m_pendingQuery = text;
    if (m_searchQueued)
        return;
    m_searchQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_searchQueued = false;
        m_cubit->search(m_pendingQuery);
    });
}

void PagedDataTable::rememberCurrent()
{
    if (m_rendering)
        return;
    m_currentRecord = m_model->sourceRow(m_view->currentIndex().row());
    m_currentKey =
        m_currentRecord >= 0 ? m_records->index(m_currentRecord, 0).data(TableRoles::key) : QVariant();
}

void PagedDataTable::restoreCurrent()
{
    auto *selection = m_view->selectionModel();
    const int row = m_currentRecord >= 0 ? m_model->rowOf(m_currentRecord) : -1;
    if (row < 0) {
        if (selection->currentIndex().isValid() || selection->hasSelection())
            selection->clear();
        return;
    }
    const int column = std::max(0, selection->currentIndex().column());
    const QModelIndex index = m_model->index(row, column);
    if (selection->currentIndex() != index || !selection->isRowSelected(row))
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int PagedDataTable::currentRecord() const
{
    return m_currentRecord;
}

void PagedDataTable::render()
{
    const auto &state = m_cubit->state();
    const std::vector<int> &shown = m_options.keepOrder ? m_rows->unpinned() : m_rows->visible(state);
    const int total = static_cast<int>(shown.size());
    const int perPage = m_options.keepOrder ? std::max(1, total) : state.pageSize;
    const PageSlice slice = pageSlice(total, state.page, perPage);
    m_shownPage = slice.shownPage;
    m_pageCount = slice.pageCount;

    std::vector<int> page(shown.begin() + slice.begin, shown.begin() + slice.end);
    const bool lastPage = slice.shownPage == slice.pageCount - 1;
    if (lastPage && total > 0)
        page.insert(page.end(), m_rows->pinned().begin(), m_rows->pinned().end());
    m_rendering = true;
    m_model->setRows(std::move(page));
    if (m_recordsChanged) {
        m_recordsChanged = false;
        m_model->refreshAll();
    }
    restoreCurrent();
    m_rendering = false;

    const bool any = total > 0;
    m_view->setVisible(any);
    m_noMatchBox->setVisible(!any);
    if (!any)
        m_noMatch->setTitle(noMatchTitle(state.query));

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

TableExport PagedDataTable::exportRows(const QString &title, const std::optional<QString> &subtitle) const
{
    TableExport data;
    data.title = title;
    data.subtitle = subtitle;
    const int columns = m_records->columnCount();
    for (int c = 0; c < columns; ++c)
        data.headers << m_records->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    std::vector<int> rows = m_options.keepOrder ? m_rows->unpinned() : m_rows->visible(m_cubit->state());
    if (!rows.empty())
        rows.insert(rows.end(), m_rows->pinned().begin(), m_rows->pinned().end());
    for (const int r : rows) {
        QVariantList values;
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = m_records->index(r, c);
            const QVariant raw = index.data(TableRoles::sort);
            values << (isNumericValue(raw) ? raw : index.data(Qt::DisplayRole));
        }
        data.rows << values;
    }
    return data;
}

int PagedDataTable::cellWidgetInset() const
{
    // A cell widget takes the rectangle the style gives a cell's text, which starts after the cell's padding;
    // the padding is the same on both sides.
    QStyleOptionViewItem option;
    option.initFrom(m_view);
    option.rect = QRect(0, 0, 400, m_view->verticalHeader()->defaultSectionSize());
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Ag");
    const QRect text = m_view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, m_view);
    return 2 * std::max(0, text.left() - option.rect.left());
}

} // namespace orvane

#include "moc_paged_data_table.cpp"

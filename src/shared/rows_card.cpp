/*
 * Shows row widgets as one card with search, sorting, paging and an empty or no-match view. New
 * rows end in apply, which matches them by key with the rows already held, rebuilds the search and
 * sort data and leads to render. User input takes another way: the search box, sort controls and
 * pager call the view cubit, whose changed signal runs render. Render reads the cubit's state and
 * puts one page of rows into the body layout. m_entries and the data behind m_rows share one
 * order, so an index into one fits the other.
 */
#include "shared/rows_card.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"

#include "core/keyboard/focus_markers.h"
#include "shared/app_icons.h"
#include "shared/empty_state.h"
#include "shared/fade_slide_in.h"
#include "shared/tab_chain.h"
#include "shared/table_pager.h"
#include "shared/table_view_cubit.h"
#include "shared/visible_rows.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    AppSurface::set(line, AppSurface::Kind::divider);
    return line;
}

QString noMatchTitle(const QString &query)
{
    return QStringLiteral("Nothing matches \"") + query + QLatin1Char('"');
}

} // namespace

// The order matters: build creates the widgets render touches, the signal is connected after that,
// and setRows comes last because it fills m_rows, which render reads as soon as the card has rows.
// Sorting starts on column 0 when sort columns are given, otherwise on none.
RowsCard::RowsCard(QList<QWidget *> rows, EmptyFactory empty, std::optional<QStringList> searchTexts,
                   std::optional<SortColumns> sortColumns, QString searchHint, QWidget *parent)
    : QWidget(parent)
    , m_empty(std::move(empty))
    , m_searchHint(std::move(searchHint))
{
    setObjectName(QStringLiteral("rowsCard"));
    setAttribute(Qt::WA_StyledBackground);
    AppSurface::set(this, AppSurface::Kind::mediumCard);
    const bool sorted = sortColumns && !sortColumns->isEmpty();
    m_cubit = std::make_shared<TableViewCubit>(sorted ? std::optional<int>(0) : std::nullopt, true);
    build();
    connect(m_cubit.get(), &HolderBase::changed, this, &RowsCard::render);
    setRows(std::move(rows), std::move(searchTexts), std::move(sortColumns));
}

RowsCard::~RowsCard()
{
    m_cubit->close();
}

void RowsCard::build()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_toolBar = new QWidget(this);
    auto *bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(12, 12, 12, 12);
    bar->setSpacing(12);
    m_search = new QLineEdit(m_toolBar);
    m_search->setFixedWidth(300);
    m_search->setPlaceholderText(m_searchHint);
    setTextInputAction(m_search, TextInputAction::search); // Ctrl+F comes here
    m_search->setAccessibleName(m_searchHint);
    m_search->addAction(AppIcons::search(AppColors::muted()), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &t) { m_cubit->search(t); });
    bar->addWidget(m_search);
    bar->addStretch();
    m_sortLabel = new QLabel(QStringLiteral("Sort by"), m_toolBar);
    m_sortBox = new QComboBox(m_toolBar);
    m_sortBox->setAccessibleName(QStringLiteral("Sort by"));
    m_sortLabel->setBuddy(m_sortBox);
    // activated reports a choice by the user, not a call to setCurrentIndex, so render can set the
    // box without starting another sort.
    connect(m_sortBox, &QComboBox::activated, this, [this](int i) { m_cubit->sortBy(i < 0 ? 0 : i); });
    m_direction = new QToolButton(m_toolBar);
    connect(m_direction, &QToolButton::clicked, this, [this] { m_cubit->flipDirection(); });
    bar->addWidget(m_sortLabel);
    bar->addWidget(m_sortBox);
    bar->addWidget(m_direction);
    m_layout->addWidget(m_toolBar);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_layout->addWidget(m_body);

    m_noMatch = new EmptyState(AppIcons::searchOff(), noMatchTitle(QString()),
                               QStringLiteral("Try fewer words or clear the search."), std::nullopt, this);
    m_noMatch->setFixedHeight(260);
    m_layout->addWidget(m_noMatch);

    m_pager = new TablePager([this](int page) { m_cubit->goTo(page); },
                             [this](int size) { m_cubit->pageSize(size); }, this);
    m_layout->addWidget(m_pager);
}

void RowsCard::setRows(QList<QWidget *> rows, std::optional<QStringList> searchTexts,
                       std::optional<SortColumns> sortColumns)
{
    // Controls handed in whole replace the ones shown: each gets a key of its own.
    static int generation = 0;
    // The counter is shared by all cards and grows with each call: the fifth call names its rows
    // "5:0", "5:1" and so on. They match no key of an earlier such call, so the old controls are
    // dropped.
    ++generation;
    QStringList keys;
    for (int i = 0; i < rows.size(); ++i)
        keys << QString::number(generation) + QLatin1Char(':') + QString::number(i);
    // The lambda may hold rows by reference because apply, when not on demand, calls it before
    // returning and does not store it.
    apply(
        keys, [&rows](int index, QWidget *) { return rows.at(index); }, std::move(searchTexts),
        std::move(sortColumns));
}

void RowsCard::setRows(const QStringList &keys, const RowControl &control,
                       std::optional<QStringList> searchTexts, std::optional<SortColumns> sortColumns)
{
    apply(keys, control, std::move(searchTexts), std::move(sortColumns));
}

void RowsCard::setRowsOnDemand(const QStringList &keys, const RowControl &control,
                               std::optional<QStringList> searchTexts, std::optional<SortColumns> sortColumns)
{
    apply(keys, control, std::move(searchTexts), std::move(sortColumns), true);
}

void RowsCard::apply(const QStringList &keys, const RowControl &control,
                     std::optional<QStringList> searchTexts, std::optional<SortColumns> sortColumns,
                     bool onDemand)
{
    // When all rows are made at once this clears an earlier on-demand function, so render cannot
    // call one that belongs to old rows.
    m_onDemand = onDemand ? control : RowControl();
    QHash<QString, Row> previous;
    for (const Row &row : std::as_const(m_entries))
        previous.insert(row.key, row);

    QList<Row> next;
    next.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        // take removes the match from previous, so what is left after the loop went away; a new
        // key yields an empty Row with null widgets.
        Row row = previous.take(keys.at(i));
        row.key = keys.at(i);
        row.index = i;
        // On demand, a row never made waits for its page to be shown.
        if (!onDemand || row.control)
            make(row, control);
        next << row;
    }
    // Rows that went away.
    for (const Row &row : std::as_const(previous))
        drop(row);
    m_entries = std::move(next);

    m_searchTexts = std::move(searchTexts);
    QStringList names;
    QList<TableRowData> data;
    data.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        TableRowData row;
        // Lists shorter than the rows are accepted: a row past the end keeps an empty search text
        // here and gets an invalid QVariant as its sort value below.
        if (m_searchTexts && i < m_searchTexts->size())
            row.searchText = m_searchTexts->at(i);
        if (sortColumns) {
            for (const auto &[name, values] : std::as_const(*sortColumns))
                row.sortValues.append(i < values.size() ? values.at(i) : QVariant());
        }
        data.append(row);
    }
    if (sortColumns) {
        for (const auto &column : std::as_const(*sortColumns))
            names << column.first;
    }
    // A card made before its rows starts sorted by the first sort name once there is one.
    const bool firstSorts = m_sortNames.isEmpty() && !names.isEmpty() && !m_cubit->state().sortColumn;
    if (names != m_sortNames) {
        m_sortNames = names;
        m_sortBox->clear();
        m_sortBox->addItems(names);
    }
    m_rows = std::make_shared<PreparedRows>(data);
    // m_rows has to be replaced before this, since a sort change leads back into render through
    // the changed signal.
    if (firstSorts)
        m_cubit->sortBy(0);
    else
        render();
}

void RowsCard::make(Row &row, const RowControl &control)
{
    // A new row passes null as its present control; a null answer is replaced by a blank widget so
    // the row still has something to show.
    QWidget *made = control(row.index, row.control);
    if (!made)
        made = new QWidget;
    // The same pointer back means the control was updated in place, so its wrapper, divider and
    // place in the layout stay.
    if (made == row.control)
        return;
    // The old control (inside its wrapper) goes; the new one takes its key.
    if (row.wrapper)
        drop(row);
    row.control = made;
    row.wrapper = new FadeSlideIn(row.index, made, m_body);
    row.divider = divider(m_body);
    row.wrapper->hide();
    row.divider->hide();
}

// A row still waiting for its page has no wrapper and nothing to remove. deleteLater leaves the
// widgets alive until the event loop runs again, so a row whose own click led to the reload is not
// destroyed while its handler is running.
void RowsCard::drop(const Row &row)
{
    if (!row.wrapper)
        return;
    for (QWidget *w : {row.wrapper, row.divider}) {
        m_bodyLayout->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
}

void RowsCard::render()
{
    const bool empty = m_entries.isEmpty();
    // The empty view is made on the first render without rows, then kept and toggled.
    if (empty && !m_emptyView) {
        m_emptyView = m_empty ? m_empty() : new QWidget;
        m_emptyView->setParent(this);
        m_emptyView->setFixedHeight(260);
        m_layout->insertWidget(0, m_emptyView);
    }
    if (m_emptyView)
        m_emptyView->setVisible(empty);
    const bool hasSorts = !m_sortNames.isEmpty();
    const bool hasBar = !empty && (m_searchTexts || hasSorts);
    m_toolBar->setVisible(hasBar);
    m_search->setVisible(m_searchTexts.has_value());
    m_sortLabel->setVisible(hasSorts);
    m_sortBox->setVisible(hasSorts);
    m_direction->setVisible(hasSorts);
    if (empty) {
        m_body->hide();
        m_noMatch->hide();
        m_pager->hide();
        return;
    }

    const auto &state = m_cubit->state();
    // shown holds indexes into m_entries in display order. With shown = {4, 0, 2} and a slice from
    // 0 to 2, the page has m_entries[4] and then m_entries[0].
    const std::vector<int> &shown = m_rows->visible(state);
    const int total = static_cast<int>(shown.size());
    const PageSlice slice = pageSlice(total, state.page, state.pageSize);

    if (hasSorts) {
        // The sort column can lie past the end after a reload with fewer names: with 3 names,
        // column 5 selects item 2, and no column selects item 0.
        m_sortBox->setCurrentIndex(std::clamp(state.sortColumn.value_or(0), 0, m_sortBox->count() - 1));
        m_direction->setIcon(state.ascending ? AppIcons::arrowUp(AppColors::muted())
                                             : AppIcons::arrowDown(AppColors::muted()));
        m_direction->setToolTip(state.ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
        m_direction->setAccessibleName(m_direction->toolTip());
    }

    // The page's rows in order, made now when they wait for it; rows that leave the page are hidden, not
    // remade.
    QList<QWidget *> wanted;
    for (int k = slice.begin; k < slice.end; ++k) {
        Row &row = m_entries[shown[static_cast<size_t>(k)]];
        if (!row.wrapper && m_onDemand)
            make(row, m_onDemand);
        // A divider stands above its row, so the first row gets one only when the tool bar is
        // shown above it.
        if (k > slice.begin || hasBar)
            wanted << row.divider;
        wanted << row.wrapper;
    }
    // When the layout already holds exactly these widgets in this order it is left alone, along
    // with the tab chain.
    bool same = m_bodyLayout->count() == wanted.size();
    for (int i = 0; same && i < wanted.size(); ++i)
        same = m_bodyLayout->itemAt(i)->widget() == wanted.at(i);
    if (!same) {
        QList<QWidget *> leaving;
        // takeAt hands over the layout item, which is deleted here while its widget lives on.
        // Widgets still wanted are not hidden, because hiding a row that holds the focus would
        // lose it.
        while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
            if (item->widget() && !wanted.contains(item->widget()))
                leaving << item->widget();
            delete item;
        }
        for (QWidget *w : std::as_const(wanted)) {
            m_bodyLayout->addWidget(w);
            w->show();
        }
        for (QWidget *w : std::as_const(leaving))
            w->hide();
        // Tab walks the rows as they stand, also when a row made later stands above older ones.
        QList<QWidget *> stops;
        for (int k = slice.begin; k < slice.end; ++k)
            stops << tabStopsUnder(m_entries.at(shown[static_cast<size_t>(k)]).wrapper);
        chainTabsAfter(m_body, stops);
    }
    m_body->setVisible(total > 0);
    m_noMatch->setVisible(total == 0);
    if (total == 0)
        m_noMatch->setTitle(noMatchTitle(state.query));

    // A short list needs no pager, but a changed page size keeps it visible so the user can change
    // it back: 8 rows hide it at 25 per page and show it at 50.
    const bool showPager = total > 10 || state.pageSize != 25;
    m_pager->setVisible(showPager);
    if (showPager)
        m_pager->setModel(TablePager::Model {false, total, slice.shownPage, slice.pageCount, state.pageSize,
                                             !state.query.isEmpty()});
}

QWidget *RowsCard::toolBar() const
{
    // isHidden tells whether the widget itself was hidden, so the answer also holds while the card
    // is not yet on screen, when isVisible would be false.
    return m_toolBar->isHidden() ? nullptr : m_toolBar;
}

EmptyState *RowsCard::noMatch() const
{
    return m_noMatch->isHidden() ? nullptr : m_noMatch;
}

QList<QWidget *> RowsCard::shownRows() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_bodyLayout->count(); ++i) {
        // The layout mixes dividers with wrappers; the cast skips the dividers.
        if (auto *w = qobject_cast<FadeSlideIn *>(m_bodyLayout->itemAt(i)->widget()))
            out.append(w->child());
    }
    return out;
}

bool RowsCard::showsEmpty() const
{
    return m_emptyView && !m_emptyView->isHidden();
}

} // namespace orvane

#include "moc_rows_card.cpp"

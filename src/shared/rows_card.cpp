#include "shared/rows_card.h"

#include "shared/app_icons.h"
#include "shared/empty_state.h"
#include "shared/fade_slide_in.h"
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

namespace orvane {

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E5E7EB; border: none;"));
    return line;
}

} // namespace

RowsCard::RowsCard(QList<QWidget *> rows, EmptyFactory empty, std::optional<QStringList> searchTexts,
                   std::optional<SortColumns> sortColumns, QString searchHint, QWidget *parent)
    : QWidget(parent)
    , m_empty(std::move(empty))
    , m_searchHint(std::move(searchHint))
{
    setObjectName(QStringLiteral("rowsCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "QWidget#rowsCard { background: white; border: 1px solid #E5E7EB; border-radius: 10px; }"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    const bool sorted = sortColumns && !sortColumns->isEmpty();
    m_cubit = std::make_shared<TableViewCubit>(sorted ? std::optional<int>(0) : std::nullopt, true);
    connect(m_cubit.get(), &HolderBase::changed, this, &RowsCard::render);
    setRows(std::move(rows), std::move(searchTexts), std::move(sortColumns));
}

RowsCard::~RowsCard()
{
    m_cubit->close();
}

void RowsCard::setRows(QList<QWidget *> rows, std::optional<QStringList> searchTexts,
                       std::optional<SortColumns> sortColumns)
{
    qDeleteAll(m_rowWidgets);
    m_rowWidgets = std::move(rows);
    m_searchTexts = std::move(searchTexts);
    m_sortColumns = std::move(sortColumns);

    QList<TableRowData> data;
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        TableRowData row;
        if (m_searchTexts && i < m_searchTexts->size())
            row.searchText = m_searchTexts->at(i);
        if (m_sortColumns) {
            for (const auto &[name, values] : std::as_const(*m_sortColumns))
                row.sortValues.append(i < values.size() ? values.at(i) : QVariant());
        }
        data.append(row);
    }
    m_rows = std::make_shared<PreparedRows>(std::move(data));
    build();
    render();
}

void RowsCard::build()
{
    // Everything but the caller's row widgets is made anew.
    for (auto *w : std::as_const(m_rowWidgets))
        w->setParent(nullptr);
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_emptyView = m_toolBar = m_body = nullptr;
    m_bodyLayout = nullptr;
    m_search = nullptr;
    m_sortBox = nullptr;
    m_direction = nullptr;
    m_noMatch = nullptr;
    m_pager = nullptr;
    m_wrapped.clear();
    m_dividers.clear();

    if (m_rowWidgets.isEmpty()) {
        m_emptyView = m_empty ? m_empty() : new QWidget;
        m_emptyView->setParent(this);
        m_emptyView->setFixedHeight(260);
        m_layout->addWidget(m_emptyView);
        return;
    }

    const bool hasSorts = m_sortColumns && !m_sortColumns->isEmpty();
    if (m_searchTexts || hasSorts) {
        m_toolBar = new QWidget(this);
        auto *bar = new QHBoxLayout(m_toolBar);
        bar->setContentsMargins(12, 12, 12, 12);
        bar->setSpacing(12);
        if (m_searchTexts) {
            m_search = new QLineEdit(m_toolBar);
            m_search->setFixedWidth(300);
            m_search->setPlaceholderText(m_searchHint);
            m_search->setAccessibleName(m_searchHint);
            m_search->addAction(AppIcons::search(QColor(0x6B, 0x72, 0x80)), QLineEdit::LeadingPosition);
            m_search->setText(m_cubit->state().query);
            connect(m_search, &QLineEdit::textEdited, this, [this](const QString &t) { m_cubit->search(t); });
            bar->addWidget(m_search);
        }
        bar->addStretch();
        if (hasSorts) {
            auto *label = new QLabel(QStringLiteral("Sort by"), m_toolBar);
            m_sortBox = new QComboBox(m_toolBar);
            for (const auto &[name, values] : std::as_const(*m_sortColumns))
                m_sortBox->addItem(name);
            m_sortBox->setAccessibleName(QStringLiteral("Sort by"));
            label->setBuddy(m_sortBox);
            connect(m_sortBox, &QComboBox::activated, this,
                    [this](int i) { m_cubit->sortBy(i < 0 ? 0 : i); });
            m_direction = new QToolButton(m_toolBar);
            connect(m_direction, &QToolButton::clicked, this, [this] { m_cubit->flipDirection(); });
            bar->addWidget(label);
            bar->addWidget(m_sortBox);
            bar->addWidget(m_direction);
        }
        m_layout->addWidget(m_toolBar);
    }

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    for (int i = 0; i < m_rowWidgets.size(); ++i) {
        m_dividers.append(divider(m_body));
        m_wrapped.append(new FadeSlideIn(i, m_rowWidgets.at(i), m_body));
    }
    m_layout->addWidget(m_body);

    m_pager = new TablePager([this](int page) { m_cubit->goTo(page); },
                             [this](int size) { m_cubit->pageSize(size); }, this);
    m_layout->addWidget(m_pager);
}

void RowsCard::render()
{
    if (m_rowWidgets.isEmpty())
        return;
    const auto &state = m_cubit->state();
    const std::vector<int> shown = m_rows->visible(state);
    const int total = static_cast<int>(shown.size());
    const PageSlice slice = pageSlice(total, state.page, state.pageSize);

    if (m_sortBox) {
        m_sortBox->setCurrentIndex(state.sortColumn.value_or(0));
        m_direction->setIcon(state.ascending ? AppIcons::arrowUp(QColor(0x6B, 0x72, 0x80))
                                             : AppIcons::arrowDown(QColor(0x6B, 0x72, 0x80)));
        m_direction->setToolTip(state.ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
        m_direction->setAccessibleName(m_direction->toolTip());
    }

    while (QLayoutItem *item = m_bodyLayout->takeAt(0))
        delete item;
    for (auto *w : std::as_const(m_wrapped))
        w->hide();
    for (auto *d : std::as_const(m_dividers))
        d->hide();
    delete m_noMatch;
    m_noMatch = nullptr;

    if (total == 0) {
        m_noMatch = new EmptyState(
            AppIcons::searchOff(), QStringLiteral("Nothing matches \"") + state.query + QLatin1Char('"'),
            QStringLiteral("Try fewer words or clear the search."), std::nullopt, m_body);
        m_noMatch->setFixedHeight(260);
        m_bodyLayout->addWidget(m_noMatch);
    } else {
        for (int k = slice.begin; k < slice.end; ++k) {
            const int i = shown[static_cast<size_t>(k)];
            if (k > slice.begin || m_toolBar) {
                m_bodyLayout->addWidget(m_dividers.at(i));
                m_dividers.at(i)->show();
            }
            m_bodyLayout->addWidget(m_wrapped.at(i));
            m_wrapped.at(i)->show();
        }
    }

    const bool showPager = total > 10 || state.pageSize != 25;
    m_pager->setVisible(showPager);
    if (showPager)
        m_pager->setModel(TablePager::Model {false, total, slice.shownPage, slice.pageCount, state.pageSize,
                                             !state.query.isEmpty()});
}

QList<QWidget *> RowsCard::shownRows() const
{
    QList<QWidget *> out;
    if (!m_bodyLayout)
        return out;
    for (int i = 0; i < m_bodyLayout->count(); ++i) {
        if (auto *w = qobject_cast<FadeSlideIn *>(m_bodyLayout->itemAt(i)->widget()))
            out.append(w->child());
    }
    return out;
}

bool RowsCard::showsEmpty() const
{
    return m_emptyView != nullptr;
}

} // namespace orvane

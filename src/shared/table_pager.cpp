/*
 * Builds the footer widget of a paged list and keeps its labels and buttons in step with a Model.
 * The pager holds no paging logic of its own: a click or a new page size goes out through one of
 * the two callbacks, and the display changes only when setModel is called with the result. The
 * button handlers read the stored m_model at the moment of the click, so they start from the page
 * last set. The constructor ends in setModel so that the widgets have texts and enabled states
 * from the start.
 */
#include "shared/table_pager.h"

#include "shared/design/app_surface.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace orvane {

namespace {

// The tooltip doubles as accessible name and object name, and TablePager::button finds a button by
// it, so changing a tooltip changes the lookup key. An empty text selects the arrow; otherwise the
// text is shown and the arrow argument is ignored.
QToolButton *pageButton(const QString &tooltip, Qt::ArrowType arrow, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setObjectName(tooltip);
    if (text.isEmpty())
        b->setArrowType(arrow);
    else
        b->setText(text);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TablePager::TablePager(std::function<void(int)> goTo, std::function<void(int)> pageSize, QWidget *parent)
    : QWidget(parent)
    , m_goTo(std::move(goTo))
    , m_pageSize(std::move(pageSize))
{
    setObjectName(QStringLiteral("tablePager"));
    setAttribute(Qt::WA_StyledBackground);
    AppSurface::set(this, AppSurface::Kind::topRule);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(8);
    layout->addStretch();
    m_rowsLabel = new QLabel(QStringLiteral("Rows per page"), this);
    m_size = new QComboBox(this);
    // The number is stored as item data beside its text; setModel finds the entry by that data and
    // the handler below reads it back.
    for (int n : {10, 25, 50, 100})
        m_size->addItem(QString::number(n), n);
    m_size->setAccessibleName(QStringLiteral("Rows per page"));
    m_rowsLabel->setBuddy(m_size);
    m_range = new QLabel(this);
    m_first = pageButton(QStringLiteral("First page"), Qt::NoArrow, QStringLiteral("\u00AB"), this);
    m_previous = pageButton(QStringLiteral("Previous page"), Qt::LeftArrow, QString(), this);
    m_pageText = new QLabel(this);
    m_next = pageButton(QStringLiteral("Next page"), Qt::RightArrow, QString(), this);
    m_last = pageButton(QStringLiteral("Last page"), Qt::NoArrow, QStringLiteral("\u00BB"), this);
    for (QWidget *w : {static_cast<QWidget *>(m_rowsLabel), static_cast<QWidget *>(m_size),
                       static_cast<QWidget *>(m_range), static_cast<QWidget *>(m_first),
                       static_cast<QWidget *>(m_previous), static_cast<QWidget *>(m_pageText),
                       static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_last)})
        layout->addWidget(w);

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // setModel can move the selection without calling m_pageSize again. A negative index falls
    // back to 25.
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        if (m_pageSize)
            m_pageSize(index < 0 ? 25 : m_size->itemData(index).toInt());
    });
    auto go = [this](int page) {
        if (m_goTo)
            m_goTo(page);
    };
    connect(m_first, &QToolButton::clicked, this, [go] { go(0); });
    connect(m_previous, &QToolButton::clicked, this, [this, go] { go(m_model.page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this, go] { go(m_model.page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this, go] { go(m_model.pageCount - 1); });
    setModel(m_model);
}

// Pages count from 0 but the range shown counts from 1. With total 120, page 4 and size 25, first
// is 4 * 25 + 1 = 101 and last is 125 clamped to 120, giving "101–120 of 120".
QString TablePager::rangeText(int total, int page, int pageSize)
{
    const int first = total == 0 ? 0 : page * pageSize + 1;
    const int last = std::clamp((page + 1) * pageSize, 0, total);
    return QString::number(first) + QChar(0x2013) + QString::number(last) + QStringLiteral(" of ")
        + QString::number(total);
}

void TablePager::setModel(const Model &model)
{
    m_model = model;
    const bool full = !model.compact;
    m_rowsLabel->setVisible(full);
    m_size->setVisible(full);
    m_first->setVisible(full);
    m_last->setVisible(full);
    m_pageText->setVisible(full);
    // A page size that is not among the choices gives -1, which leaves the box with no entry
    // selected.
    const int sizeIndex = m_size->findData(model.pageSize);
    m_size->setCurrentIndex(sizeIndex);
    QString range = rangeText(model.total, model.page, model.pageSize);
    if (full && model.filtered)
        range += QStringLiteral(" (filtered)");
    m_range->setText(range);
    m_pageText->setText(QStringLiteral("Page ") + QString::number(model.page + 1) + QStringLiteral(" of ")
                        + QString::number(model.pageCount));
    // Page is zero-based, so with 5 pages forward is true up to page 3 and false on page 4. The
    // default pageCount of 1 disables the four buttons.
    const bool back = model.page > 0;
    const bool forward = model.page < model.pageCount - 1;
    m_first->setEnabled(back);
    m_previous->setEnabled(back);
    m_next->setEnabled(forward);
    m_last->setEnabled(forward);
}

QString TablePager::rangeLabel() const
{
    return m_range->text();
}

QString TablePager::pageLabel() const
{
    return m_pageText->text();
}

// Gives nullptr when no button has this tooltip, so callers must check the result.
QToolButton *TablePager::button(const QString &tooltip) const
{
    for (auto *b : {m_first, m_previous, m_next, m_last}) {
        if (b->toolTip() == tooltip)
            return b;
    }
    return nullptr;
}

} // namespace orvane

#include "moc_table_pager.cpp"

/*
 * Builds an entry line with a box for the actions beneath it, then moves the same action widgets
 * between the two as the window's width changes. arrange makes that choice at construction,
 * whenever the row is shown and on each resize of the window. The resizes arrive through an event
 * filter that showEvent puts on the current window.
 */
#include "shared/list_row.h"

#include "shared/design/app_text.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

ListRow::ListRow(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing,
                 QList<QWidget *> actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_trailing(trailing)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *entry = new QWidget(this);
    m_line = new QHBoxLayout(entry);
    m_line->setContentsMargins(16, 8, 16, 8);
    m_line->setSpacing(12);
    if (leading)
        m_line->addWidget(leading);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Names come from the user: shown as typed, never read as markup.
    auto *t = new QLabel(title, entry);
    t->setTextFormat(Qt::PlainText);
    AppText::setRole(t, AppText::Role::ink);
    auto *s = new QLabel(subtitle, entry);
    s->setTextFormat(Qt::PlainText);
    AppText::setRoles(s, {AppText::Role::muted, AppText::Role::caption});
    // A long subtitle takes more lines rather than pushing the row's actions past the page's edge.
    s->setWordWrap(true);
    texts->addWidget(t);
    texts->addWidget(s);
    m_line->addLayout(texts, 1);
    if (trailing)
        m_line->addWidget(trailing);
    m_column->addWidget(entry);

    m_actionsBox = new QWidget(this);
    auto *actionsLayout = new QHBoxLayout(m_actionsBox);
    actionsLayout->setContentsMargins(16, 0, 8, 4);
    actionsLayout->setSpacing(4);
    // The stretch comes first, so actions added after it are pushed to the right.
    actionsLayout->addStretch();
    for (auto *a : std::as_const(m_actions))
        actionsLayout->addWidget(a);
    m_column->addWidget(m_actionsBox);
    arrange();
}

void ListRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The row may have been placed in another window since it was last shown, so the filter moves
    // along with it.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    arrange();
}

bool ListRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        arrange();
    // The resize is only observed; passing it on lets the window handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void ListRow::arrange()
{
    // With actions, a window 719 wide wraps and one 720 wide does not; without actions the row
    // never wraps.
    const bool wrap = wrapsAt(window()->width(), !m_actions.isEmpty());
    // m_wrapped alone is not enough: it starts false while the actions sit in the box, so a wide
    // row must still move them out when first shown with the box visible.
    if (wrap == m_wrapped && m_actionsBox->isVisible() == wrap)
        return;
    m_wrapped = wrap;
    auto *boxLayout = static_cast<QHBoxLayout *>(m_actionsBox->layout());
    for (auto *a : std::as_const(m_actions)) {
        // Taking the action out of both layouts saves tracking which one holds it, and adding in
        // list order keeps the order.
        m_line->removeWidget(a);
        boxLayout->removeWidget(a);
        (wrap ? static_cast<QLayout *>(boxLayout) : static_cast<QLayout *>(m_line))->addWidget(a);
    }
    m_actionsBox->setVisible(wrap);
}

} // namespace orvane

#include "moc_list_row.cpp"

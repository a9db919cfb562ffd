#include "shared/click_row.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orvane {

ClickRow::ClickRow(std::function<void()> onClick, QWidget *parent, std::function<void()> onFocus)
    : QFrame(parent)
    , m_onClick(std::move(onClick))
    , m_onFocus(std::move(onFocus))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ClickRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
        m_onClick();
    QFrame::mouseReleaseEvent(event);
}

void ClickRow::keyPressEvent(QKeyEvent *event)
{
    // Only the row's own keys: Enter on a button inside it (a "More" menu) is that button's.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && m_onClick && hasFocus()) {
        m_onClick();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ClickRow::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    if (m_onFocus)
        m_onFocus();
}

} // namespace orvane

#include "moc_click_row.cpp"

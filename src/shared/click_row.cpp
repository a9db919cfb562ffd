#include "shared/click_row.h"

#include "shared/row_menu_key.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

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
    // The menu key or Shift+F10 opens the row's own menu (its "More" button's), as on every list.
    // The button may show only while the pointer is over the row: the menu then opens under the row.
    if (isRowMenuKey(*event)) {
        for (QToolButton *more : findChildren<QToolButton *>()) {
            if (more->menu() && more->isEnabled()) {
                more->menu()->popup(more->isVisible() ? more->mapToGlobal(QPoint(0, more->height()))
                                                      : mapToGlobal(rect().bottomLeft()));
                return;
            }
        }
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

#include "shared/tap_row.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orvane {

TapRow::TapRow(std::function<void()> onTap, QWidget *parent)
    : QFrame(parent)
    , m_onTap(std::move(onTap))
{
    setFocusPolicy(Qt::StrongFocus);
}

void TapRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton)
        m_onTap();
    QFrame::mouseReleaseEvent(event);
}

void TapRow::keyPressEvent(QKeyEvent *event)
{
    // Only the row's own keys: Enter on a button inside it is that button's.
    if (m_onTap && hasFocus()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        m_onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace orvane

#include "moc_tap_row.cpp"

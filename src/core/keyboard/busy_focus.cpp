#include "core/keyboard/busy_focus.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

namespace orvane {

BusyFocus::BusyFocus(QObject *parent)
    : QObject(parent)
{ }

BusyFocus::~BusyFocus()
{
    uninstall();
}

void BusyFocus::install()
{
    if (m_installed || !qApp)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void BusyFocus::uninstall()
{
    if (!m_installed || !qApp)
        return;
    qApp->removeEventFilter(this);
    m_installed = false;
}

bool BusyFocus::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::FocusOut && type != QEvent::EnabledChange)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    if (type == QEvent::FocusOut) {
        // Losing the focus while already disabled: the toolkit is passing it on because the widget was
        // switched off. It is parked once the move is over.
        if (!widget->isEnabled() && widget->isVisible() && !widget->isWindow()) {
            m_control = widget;
            m_spot = nullptr;
            m_handedTo = QApplication::focusWidget();
            QTimer::singleShot(0, this, [this] { park(); });
        }
        return false;
    }
    if (widget == m_control && widget->isEnabled()) {
        QWidget *spot = m_spot;
        m_control = nullptr;
        m_spot = nullptr;
        if (spot && QApplication::focusWidget() == spot && widget->isVisible())
            widget->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void BusyFocus::park()
{
    QWidget *control = m_control;
    if (!control || control->isEnabled() || !control->isVisible())
        return;
    // Only the toolkit's own move is undone: a focus the program put somewhere on purpose since stays.
    if (QApplication::focusWidget() != m_handedTo)
        return;
    if (m_handedTo && m_handedTo->window() != control->window())
        return;
    QWidget *spot = control->parentWidget();
    while (spot && (!spot->isEnabled() || spot->focusProxy()))
        spot = spot->parentWidget();
    if (!spot)
        return;
    m_spot = spot;
    spot->setFocus(Qt::OtherFocusReason);
}

} // namespace orvane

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
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::EnabledChange)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->isWindow())
        return false;
    QWidget *window = widget->window();
    if (type == QEvent::FocusIn) {
        if (m_lastFocus.size() > 64) // windows closed since
            m_lastFocus.removeIf([](const auto &entry) { return entry.value().isNull(); });
        m_lastFocus.insert(window, widget);
        return false;
    }
    if (type == QEvent::FocusOut) {
        // Losing the focus while already disabled: the toolkit is passing it on because the widget was
        // switched off. It is parked once the move is over.
        if (!widget->isEnabled() && widget->isVisible())
            watch(widget);
        return false;
    }
    if (!widget->isEnabled()) {
        // In a window that is not active the focus moved on without a focus event.
        const QPointer<QWidget> last = m_lastFocus.value(window);
        if (!window->isActiveWindow() && last && last->window() == window && !last->isEnabled()
            && last->isVisible() && (last == widget || widget->isAncestorOf(last))
            && window->focusWidget() != last)
            watch(last);
        return false;
    }
    if (widget == m_control) {
        QWidget *spot = m_spot;
        m_control = nullptr;
        m_spot = nullptr;
        if (spot && window->focusWidget() == spot && widget->isVisible())
            widget->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void BusyFocus::watch(QWidget *control)
{
    m_control = control;
    m_spot = nullptr;
    m_handedTo = control->window()->focusWidget();
    QTimer::singleShot(0, this, [this] { park(); });
}

void BusyFocus::park()
{
    QWidget *control = m_control;
    if (!control || control->isEnabled() || !control->isVisible())
        return;
    // Only the toolkit's own move is undone: a focus the program put somewhere on purpose since stays.
    QWidget *window = control->window();
    if (window->focusWidget() != m_handedTo)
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

#include "shared/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace orvane {

namespace {

// The value-holding control the wheel is over, when it has no focus (its inner editor counts as it).
QWidget *unfocusedValueControl(QObject *watched)
{
    for (auto *w = qobject_cast<QWidget *>(watched); w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || w->property("orvaneValueControl").toBool()) {
            QWidget *focus = QApplication::focusWidget();
            const bool focused = focus && (focus == w || w->isAncestorOf(focus));
            return focused ? nullptr : w;
        }
    }
    return nullptr;
}

// A real wheel (one from the window system) first gives the focus to the widget under the pointer when its
// policy takes the wheel, as drop-downs and spin boxes do by default, and only then reaches any event filter:
// the guard would find the box focused. Clicks and Tab still give such a widget the focus.
void refuseWheelFocus(QWidget *widget)
{
    if (widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

void WheelGuard::install()
{
    static QPointer<WheelGuard> guard;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
    for (QWidget *widget : QApplication::allWidgets())
        refuseWheelFocus(widget);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        refuseWheelFocus(static_cast<QWidget *>(watched));
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    QWidget *control = unfocusedValueControl(watched);
    if (!control)
        return false;
    // Taken here, the event goes no further up; the page gets a copy of its own.
    for (auto *w = control->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area)
            continue;
        auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *viewport = area->viewport();
        const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                              wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                              wheel->source());
        QApplication::sendEvent(viewport, &forwarded);
        break;
    }
    return true;
}

} // namespace orvane

#include "moc_wheel_guard.cpp"

#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

namespace orvane::test {

// Turns the mouse wheel over the middle of `target` as the window system does: the event arrives at the
// window, is spontaneous, and goes through everything the application does with a real wheel (a widget whose
// focus policy takes the wheel is given the focus before any event filter sees the event). An event sent to
// the widget directly skips that. `notches` below zero turns it towards the user (the page goes down).
inline void turnWheel(QWidget *target, int notches = -1)
{
    QWidget *window = target->window();
    const QPoint inWindow = target->mapTo(window, target->rect().center());
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), inWindow, window->mapToGlobal(inWindow),
                                             QPoint(), QPoint(0, 120 * notches));
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

} // namespace orvane::test

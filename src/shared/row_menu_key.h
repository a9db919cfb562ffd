#pragma once

#include <QKeyEvent>

namespace orvane {

// Whether `event` asks for the menu of the row the focus is on: the menu key, or Shift+F10, on every list.
inline bool isRowMenuKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Menu && held == Qt::NoModifier)
        || (event.key() == Qt::Key_F10 && held == Qt::ShiftModifier);
}

} // namespace orvane

#pragma once

#include <QObject>

class QComboBox;

namespace orvane {

// Keeps the mouse wheel from changing a value by accident: over a drop-down, spin box or date box that does
// not have focus, the wheel scrolls the page around it instead (and does nothing when there is none); the
// wheel never moves the focus, so a box takes it only when the user was in it already. A closed drop-down
// likewise lets Page Up and Page Down (with or without Ctrl), Ctrl+Home and Ctrl+End go on to the window
// instead of changing its value unseen, and a typed character does not pick another entry (it searches only
// in the open list). One application-wide event filter; installing it again does nothing.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    static void install();
    // Marks `box` as a cell of a grid's row (a line's tax rate): while its list is closed, Up, Down, Home and
    // End (plain or with Ctrl) go on to the grid, to move between rows, and never step its choice; the wheel
    // over it scrolls the page even while it has the focus. The open list (F4, Alt+Down, Space) still takes
    // the keys.
    static void markGridCell(QComboBox *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;

    QObject *m_pageKeys = nullptr;
};

} // namespace orvane

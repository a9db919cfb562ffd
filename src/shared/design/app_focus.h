#pragma once

#include <QColor>

namespace orvane {

// The focus look. Strong focus (the keyboard-only mode) draws thicker outlines and a stronger tint.
class AppFocus
{
public:
    struct Ring
    {
        QColor color;
        int width = 2;
    };

    static void setStrong(bool strong);
    static bool strong();

    // Ink, 3 wide with strong focus and 2 otherwise, drawn outside the control's edge.
    static Ring ring();
    // `primary` at 0.28 opacity with strong focus, 0.2 without.
    static QColor fill();
};

} // namespace orvane

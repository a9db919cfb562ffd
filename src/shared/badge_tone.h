#pragma once

#include <QColor>

class QString;
class QWidget;

namespace orvane {

// The colour family of a status badge; `plain` is the grey of a thing not set up, `indigo` a role's tint.
enum class BadgeTone { success, danger, warning, info, brand, neutral, plain, indigo };

// The outline of a badge: `status` 11px semi-bold in 10px corners, `step` in 8px corners, `tag` in 9px
// corners, `small` 11px in 8px corners with less height.
enum class BadgeShape { status, step, tag, small };

// Text colour and background of a tone; `brand` follows the accent.
QColor badgeText(BadgeTone tone);
QColor badgeBackground(BadgeTone tone);

// Gives the label the badge look of the shape and the tone, from the rules the theme holds.
void setBadgeLook(QWidget *label, BadgeShape shape, BadgeTone tone);
// Those rules; `brand` follows the accent the theme is built with.
QString badgeRules();

// Green above 0, red below 0, grey at 0 (and -0).
QColor balanceColor(double value);

} // namespace orvane

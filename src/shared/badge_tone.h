#pragma once

#include <QColor>

namespace orvane {

// The colour family of a status badge.
enum class BadgeTone { success, danger, warning, info, brand, neutral };

// Text colour and background of a tone; `brand` follows the accent.
QColor badgeText(BadgeTone tone);
QColor badgeBackground(BadgeTone tone);

// Green above 0, red below 0, grey at 0 (and -0).
QColor balanceColor(double value);

} // namespace orvane

#include "shared/badge_tone.h"

#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"

namespace orvane {

QColor badgeText(BadgeTone tone)
{
    switch (tone) {
    case BadgeTone::success:
        return QColor(0x16, 0x65, 0x34);
    case BadgeTone::danger:
        return QColor(0x99, 0x1B, 0x1B);
    case BadgeTone::warning:
        return QColor(0x92, 0x40, 0x0E);
    case BadgeTone::info:
        return QColor(0x1D, 0x4E, 0xD8);
    case BadgeTone::brand:
        return AppColors::primaryDark();
    case BadgeTone::neutral:
        break;
    }
    return QColor(0x47, 0x55, 0x69);
}

QColor badgeBackground(BadgeTone tone)
{
    switch (tone) {
    case BadgeTone::success:
        return QColor(0xDC, 0xFC, 0xE7);
    case BadgeTone::danger:
        return QColor(0xFE, 0xE2, 0xE2);
    case BadgeTone::warning:
        return QColor(0xFE, 0xF3, 0xC7);
    case BadgeTone::info:
        return QColor(0xEF, 0xF6, 0xFF);
    case BadgeTone::brand:
        return AppColors::primarySoft();
    case BadgeTone::neutral:
        break;
    }
    return QColor(0xF1, 0xF5, 0xF9);
}

QColor balanceColor(double value)
{
    return AppText::colorOf(AppText::balanceTone(value));
}

} // namespace orvane

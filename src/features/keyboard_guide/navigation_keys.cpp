/*
 * Provides the fixed navigation keys, which the settings screen lists in its General card.
 */
#include "features/keyboard_guide/navigation_keys.h"

namespace orvane {

const QList<NavigationKey> &navigationKeys()
{
    // Built on the first call and then kept, so the returned reference stays valid. The arrows are
    // not Latin-1, hence fromUtf8().
    static const QList<NavigationKey> keys {
        {QStringLiteral("Tab"), QStringLiteral("Next field")},
        {QStringLiteral("Shift + Tab"), QStringLiteral("Previous field")},
        {QStringLiteral("Enter"), QStringLiteral("Confirm, or go to the next field")},
        {QStringLiteral("Esc"), QStringLiteral("Cancel or close")},
        {QString::fromUtf8("↑ ↓"), QStringLiteral("Previous / next item")},
        {QString::fromUtf8("← →"), QStringLiteral("Previous / next cell or section")},
        {QStringLiteral("Home / End"), QStringLiteral("First / last item")},
    };
    return keys;
}

} // namespace orvane

/*
 * Gives the shortcut sections their display names and a fixed order. The switch and the list are
 * both kept by hand, so a new section has to be added to each.
 */
#include "core/keyboard/shortcut_section.h"

namespace orvane {

QString shortcutSectionLabel(ShortcutSection section)
{
    switch (section) {
    case ShortcutSection::general:
        return QStringLiteral("General");
    case ShortcutSection::billing:
        return QStringLiteral("Billing");
    case ShortcutSection::inventory:
        return QStringLiteral("Inventory");
    case ShortcutSection::purchase:
        return QStringLiteral("Purchase");
    case ShortcutSection::reports:
        return QStringLiteral("Reports");
    }
    // Reached only by a value outside the cases above, which gets an empty label.
    return {};
}

const QList<ShortcutSection> &allShortcutSections()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<ShortcutSection> sections {ShortcutSection::general, ShortcutSection::billing,
                                                  ShortcutSection::inventory, ShortcutSection::purchase,
                                                  ShortcutSection::reports};
    return sections;
}

} // namespace orvane

#pragma once

#include <QList>
#include <QString>

namespace orvane {

// The heading under which the key settings list a command; the member order is the display order.
enum class ShortcutSection { general, billing, inventory, purchase, reports };

QString shortcutSectionLabel(ShortcutSection section);
const QList<ShortcutSection> &allShortcutSections();

} // namespace orvane

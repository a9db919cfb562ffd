/*
 * Builds the rows of the shortcut reference by testing the search words against one lower-cased
 * text per navigation key or command. The category is checked first, and navigation keys count as
 * part of the general section. Rows are built afresh on each call from the filter and the
 * preferences passed in.
 */
#include "features/keyboard_guide/reference_filter_cubit.h"

#include "features/keyboard_guide/navigation_keys.h"

#include <QRegularExpression>

namespace orvane {

namespace {

// Every word must occur somewhere, in any order and also inside longer words. The words must
// already be lower case. An empty list matches everything, so a blank search keeps the whole
// category.
bool matches(const QStringList &words, const QString &haystack)
{
    for (const auto &word : words) {
        if (!haystack.contains(word))
            return false;
    }
    return true;
}

} // namespace

QList<ReferenceEntry> referenceEntries(const ReferenceFilter &filter, const KeyboardPrefs &prefs)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = filter.search.toLower().split(blanks, Qt::SkipEmptyParts);
    QList<ReferenceEntry> out;
    if (!filter.category || *filter.category == ShortcutSection::general) {
        const QString general = shortcutSectionLabel(ShortcutSection::general);
        for (const auto &key : navigationKeys()) {
            // The added words let a search for "navigation" or "general" find these rows.
            const QString haystack =
                (key.description + QLatin1Char(' ') + key.keys + QStringLiteral(" navigation general"))
                    .toLower();
            if (matches(words, haystack))
                out.append(
                    {key.description, general + QString::fromUtf8(" · Navigation"), key.keys, {}, false});
        }
    }
    for (const auto command : AppCommand::values()) {
        if (filter.category && command.section() != *filter.category)
            continue;
        const auto keys = prefs.keysOf(command);
        QStringList parts {command.label(), command.description(), shortcutSectionLabel(command.section()),
                           command.group()};
        // Key labels are searched too, so a command can be found by its key. A command without
        // keys is still listed, with an empty key list.
        for (const auto &key : keys)
            parts << key.label();
        if (!matches(words, parts.join(QLatin1Char(' ')).toLower()))
            continue;
        out.append({command.label(),
                    shortcutSectionLabel(command.section()) + QString::fromUtf8(" · ") + command.group(),
                    QString(), keys, true});
    }
    return out;
}

} // namespace orvane

#include "moc_reference_filter_cubit.cpp"

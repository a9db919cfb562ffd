#pragma once

#include "core/keyboard/key_combo.h"
#include "core/keyboard/keyboard_prefs.h"
#include "core/keyboard/shortcut_section.h"
#include "core/state/cubit.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

struct ReferenceFilter
{
    QString search;
    std::optional<ShortcutSection> category; // none: all

    bool operator==(const ReferenceFilter &) const = default;
};

// The filter of the playbook's shortcut reference.
class ReferenceFilterCubit : public Cubit<ReferenceFilter>
{
    Q_OBJECT

public:
    explicit ReferenceFilterCubit(QObject *parent = nullptr)
        : Cubit(ReferenceFilter {}, parent)
    { }

    void search(const QString &text) { emit(ReferenceFilter {text, state().category}); }
    void category(std::optional<ShortcutSection> section) { emit(ReferenceFilter {state().search, section}); }
};

// One line of the reference: a navigation key (`fixedKeys`) or a command with its keys (none: "Off").
struct ReferenceEntry
{
    QString title;
    QString subtitle;
    QString fixedKeys;
    QList<KeyCombo> keys;
    bool isCommand = false;
};

// The lines that match the filter, navigation keys first, then the commands in command order.
QList<ReferenceEntry> referenceEntries(const ReferenceFilter &filter, const KeyboardPrefs &prefs);

} // namespace orvane

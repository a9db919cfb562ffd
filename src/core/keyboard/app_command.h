#pragma once

#include "core/keyboard/key_combo.h"
#include "core/keyboard/shortcut_area.h"
#include "core/keyboard/shortcut_section.h"

#include <QList>
#include <QString>

#include <compare>
#include <optional>

namespace orvane {

// One of the fixed list of actions that can have a shortcut. The member order is the order in which
// commands are walked everywhere (lookups, conflict checks, settings lists). `delete_` is the command
// named "delete".
class AppCommand
{
public:
    enum Id : int {
        newRecord,
        save,
        saveAndComplete,
        submit,
        print,
        payment,
        refresh,
        find,
        lookup,
        quickSearch,
        edit,
        editSelected,
        delete_,
        firstRecord,
        lastRecord,
        cancel,
        shortcutHelp,
        addRow,
        removeRow,
        duplicateRow,
        adjustStock,
    };
    static constexpr int count = adjustStock + 1;

    constexpr AppCommand(Id id)
        : m_id(id)
    { }

    constexpr Id id() const { return m_id; }
    constexpr int index() const { return int(m_id); }

    // The identifier, also the key under which the user's own key is stored.
    QString name() const;
    QString label() const;
    QString description() const;
    ShortcutSection section() const;
    QString group() const;
    ShortcutArea area() const;
    // The one global command whose key this rows command may also use.
    std::optional<AppCommand> sharesKeyWith() const;
    KeyCombo defaultKey() const;
    QList<KeyCombo> alsoKeys() const;

    static std::optional<AppCommand> byId(const QString &name);
    static const QList<AppCommand> &values();

    constexpr bool operator==(const AppCommand &) const = default;
    constexpr auto operator<=>(const AppCommand &) const = default;

private:
    Id m_id;
};

inline size_t qHash(AppCommand command, size_t seed = 0) noexcept
{
    return size_t(command.index()) ^ seed;
}

} // namespace orvane

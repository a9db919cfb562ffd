#pragma once

#include "core/keyboard/app_command.h"
#include "core/keyboard/enter_behavior.h"
#include "core/keyboard/key_combo.h"
#include "core/keyboard/keyboard_mode.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace orvane {

// The user's own key per command: a command present with none is turned off; a command absent keeps its
// built-in keys. Ordered by command.
using CustomKeys = std::map<AppCommand, std::optional<KeyCombo>>;

// One user's keyboard preferences. Equality is over the five fields.
struct KeyboardPrefs
{
    KeyboardMode mode = KeyboardMode::standard;
    EnterBehavior enter = EnterBehavior::contextAware;
    CustomKeys custom;
    bool barcodeReturnFocus = true;
    bool tutorialSeen = false;

    bool operator==(const KeyboardPrefs &other) const;

    static KeyboardPrefs fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The stored document, keys in the order "mode", "enter", "barcodeReturnFocus", "tutorialSeen", "custom".
    QString toJsonText() const;

    KeyboardPrefs copyWith(std::optional<KeyboardMode> mode = std::nullopt,
                           std::optional<EnterBehavior> enter = std::nullopt,
                           std::optional<CustomKeys> custom = std::nullopt,
                           std::optional<bool> barcodeReturnFocus = std::nullopt,
                           std::optional<bool> tutorialSeen = std::nullopt) const;

    std::optional<KeyCombo> keyOf(AppCommand command) const;
    QList<KeyCombo> keysOf(AppCommand command) const;
    // The commands the combination reaches: rows commands before global ones, each in command order.
    QList<AppCommand> commandsFor(const KeyCombo &combo) const;
    bool isCustom(AppCommand command) const;
    QList<std::pair<AppCommand, AppCommand>> conflicts() const;
    // Why the combination cannot be given to the command, as a sentence to show; none when it can.
    std::optional<QString> problemWith(AppCommand command, const KeyCombo &combo) const;

    // Only a rows command with the global command its `sharesKeyWith` names.
    static bool mayShare(AppCommand a, AppCommand b);

    struct Index;

private:
    const Index &index() const;
    // Built on first use and shared by copies; rebuilt when `custom` no longer matches.
    mutable std::shared_ptr<const Index> m_index;
};

} // namespace orvane

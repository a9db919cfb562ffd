#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class QKeyEvent;

namespace orvane {

// One key with the Ctrl, Shift and Alt flags: the unit of every shortcut. `key` is a logical key number
// (core/keyboard/logical_key.h).
struct KeyCombo
{
    quint64 key = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;

    bool operator==(const KeyCombo &) const = default;

    static KeyCombo plain(quint64 key, bool shift = false) { return KeyCombo {key, false, shift, false}; }
    static KeyCombo withCtrl(quint64 key) { return KeyCombo {key, true, false, false}; }
    static KeyCombo withAlt(quint64 key) { return KeyCombo {key, false, false, true}; }

    // The combination of a key press; none for a modifier key alone or while the Windows key is held.
    // The numeric keypad's Enter counts as Enter.
    static std::optional<KeyCombo> fromEvent(const QKeyEvent &event);

    // Stored form: "ctrl", "alt", "shift" as held, in that order, then the key number, joined with "+".
    QString encode() const;
    static std::optional<KeyCombo> decode(const QString &text);

    // "Ctrl", "Alt", "Shift" as held, then the key's name.
    QStringList parts() const;
    // The parts joined with " + ".
    QString label() const;
    QString keyName() const;
    QString toString() const { return label(); }
};

size_t qHash(const KeyCombo &combo, size_t seed = 0) noexcept;

// Keys needed for typing in a text box: caret movement, deleting, Space, Enter without Ctrl, and any key
// that types one character without Ctrl or Alt.
bool isTextEditingKey(const KeyCombo &combo);

// Why the combination belongs to Windows or to field movement and cannot be a shortcut; none otherwise.
std::optional<QString> reservedReason(const KeyCombo &combo);

} // namespace orvane

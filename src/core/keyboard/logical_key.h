#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvane {

// 64-bit logical key numbers, the identity of a key in stored shortcuts. A key that types a character carries
// that character's code point (letters in lower case); other keys carry 2^32 plus a code; keys told apart by
// their place on the keyboard carry 2^33 plus a code. Qt special keys without a number of their own carry
// `otherBase` plus the Qt key code, so that they can still be bound.
namespace LogicalKey {
inline constexpr quint64 special = Q_UINT64_C(0x100000000);
inline constexpr quint64 located = Q_UINT64_C(0x200000000);
inline constexpr quint64 otherBase = Q_UINT64_C(0x1100000000);

inline constexpr quint64 space = 32;
inline constexpr quint64 slash = 47;
inline constexpr quint64 question = 63;
inline constexpr quint64 keyA = 97;
inline constexpr quint64 keyD = 100;
inline constexpr quint64 keyE = 101;
inline constexpr quint64 keyF = 102;
inline constexpr quint64 keyK = 107;
inline constexpr quint64 keyN = 110;
inline constexpr quint64 keyP = 112;
inline constexpr quint64 keyR = 114;
inline constexpr quint64 keyS = 115;
inline constexpr quint64 backspace = special + 0x08;
inline constexpr quint64 tab = special + 0x09;
inline constexpr quint64 enter = special + 0x0d;
inline constexpr quint64 escape = special + 0x1b;
inline constexpr quint64 del = special + 0x7f;
inline constexpr quint64 arrowDown = special + 0x301;
inline constexpr quint64 arrowLeft = special + 0x302;
inline constexpr quint64 arrowRight = special + 0x303;
inline constexpr quint64 arrowUp = special + 0x304;
inline constexpr quint64 end = special + 0x305;
inline constexpr quint64 home = special + 0x306;
inline constexpr quint64 pageDown = special + 0x307;
inline constexpr quint64 pageUp = special + 0x308;
inline constexpr quint64 insert = special + 0x407;
inline constexpr quint64 printScreen = special + 0x608;
inline constexpr quint64 f1 = special + 0x801;
inline constexpr quint64 numpadEnter = located + 0x20d;

constexpr quint64 fKey(int n)
{
    return f1 + quint64(n - 1);
}

// True when the number lies in the character range (bits 32 to 39 clear).
constexpr bool isCharacter(quint64 key)
{
    return (key & Q_UINT64_C(0xFF00000000)) == 0;
}

// The logical key of a Qt key code; none for Qt::Key_unknown and modifier keys.
std::optional<quint64> fromQtKey(int qtKey);

// True for Control, Shift, Alt, Meta (and their left and right keys), Caps Lock, Num Lock and AltGr.
bool isModifierQtKey(int qtKey);

// The key's own display label ("F10", "n", "?"), or the empty text when the key has none.
QString displayLabel(quint64 key);
} // namespace LogicalKey

} // namespace orvane

/*
 * Turns key presses into combinations, combinations into stored text and back, and into the names
 * shown to the user. Events are normalised on the way in, so that equal shortcuts compare and hash
 * equal wherever they came from. The two rule functions at the end judge a combination without
 * knowing any command: one says whether typing needs it, the other why it is reserved, with a
 * sentence ready to show.
 */
#include "core/keyboard/key_combo.h"

#include "core/keyboard/logical_key.h"

#include <QHashFunctions>
#include <QKeyEvent>

namespace orvane {

namespace LK = LogicalKey;

std::optional<KeyCombo> KeyCombo::fromEvent(const QKeyEvent &event)
{
    if (LK::isModifierQtKey(event.key()))
        return std::nullopt;
    const auto mods = event.modifiers();
    if (mods.testFlag(Qt::MetaModifier))
        return std::nullopt;
    auto key = LK::fromQtKey(event.key());
    if (!key)
        return std::nullopt;
    // Folded into one key so that a shortcut on Enter matches both Enter keys.
    if (*key == LK::numpadEnter)
        key = LK::enter;
    return KeyCombo {*key, mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier),
                     mods.testFlag(Qt::AltModifier)};
}

// Ctrl and Shift with key number 97 give "ctrl+shift+97". decode reads this form, so the words
// must stay the same in both.
QString KeyCombo::encode() const
{
    QStringList pieces;
    if (ctrl)
        pieces << QStringLiteral("ctrl");
    if (alt)
        pieces << QStringLiteral("alt");
    if (shift)
        pieces << QStringLiteral("shift");
    pieces << QString::number(key);
    return pieces.join(QLatin1Char('+'));
}

std::optional<KeyCombo> KeyCombo::decode(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const auto pieces = text.split(QLatin1Char('+'));
    bool ok = false;
    const auto number = pieces.last().toULongLong(&ok);
    // toULongLong skips leading spaces, so the digit check is what refuses a padded number.
    if (!ok || pieces.last().isEmpty() || !pieces.last().at(0).isDigit())
        return std::nullopt;
    KeyCombo combo {number, false, false, false};
    // The modifiers may come in any order or repeat: "shift+ctrl+97" is accepted and encodes again
    // as "ctrl+shift+97". An unknown word, including one in other letter case, rejects the whole
    // text.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const auto &piece = pieces.at(i);
        if (piece == QLatin1String("ctrl"))
            combo.ctrl = true;
        else if (piece == QLatin1String("alt"))
            combo.alt = true;
        else if (piece == QLatin1String("shift"))
            combo.shift = true;
        else
            return std::nullopt;
    }
    return combo;
}

QString KeyCombo::keyName() const
{
    // These keys get a fixed name; the others fall through to their display label in capitals, or
    // "?" when they have none.
    switch (key) {
    case LK::escape:
        return QStringLiteral("Esc");
    case LK::enter:
        return QStringLiteral("Enter");
    case LK::tab:
        return QStringLiteral("Tab");
    case LK::space:
        return QStringLiteral("Space");
    case LK::backspace:
        return QStringLiteral("Backspace");
    case LK::del:
        return QStringLiteral("Delete");
    case LK::insert:
        return QStringLiteral("Insert");
    case LK::home:
        return QStringLiteral("Home");
    case LK::end:
        return QStringLiteral("End");
    case LK::pageUp:
        return QStringLiteral("PgUp");
    case LK::pageDown:
        return QStringLiteral("PgDn");
    case LK::arrowUp:
        return QStringLiteral("↑");
    case LK::arrowDown:
        return QStringLiteral("↓");
    case LK::arrowLeft:
        return QStringLiteral("←");
    case LK::arrowRight:
        return QStringLiteral("→");
    case LK::slash:
        return QStringLiteral("/");
    default:
        break;
    }
    const auto label = LK::displayLabel(key);
    return label.isEmpty() ? QStringLiteral("?") : label.toUpper();
}

QStringList KeyCombo::parts() const
{
    // Same modifier order as encode, but with the names meant for display.
    QStringList out;
    if (ctrl)
        out << QStringLiteral("Ctrl");
    if (alt)
        out << QStringLiteral("Alt");
    if (shift)
        out << QStringLiteral("Shift");
    out << keyName();
    return out;
}

QString KeyCombo::label() const
{
    return parts().join(QStringLiteral(" + "));
}

size_t qHash(const KeyCombo &combo, size_t seed) noexcept
{
    // Covers the same four fields as operator==, as QHash needs: equal combinations must hash
    // equal.
    return qHashMulti(seed, combo.key, combo.ctrl, combo.shift, combo.alt);
}

bool isTextEditingKey(const KeyCombo &combo)
{
    // The keys listed first count with whatever modifiers are held, so Ctrl + Left is an editing
    // key too.
    switch (combo.key) {
    case LK::arrowUp:
    case LK::arrowDown:
    case LK::arrowLeft:
    case LK::arrowRight:
    case LK::home:
    case LK::end:
    case LK::pageUp:
    case LK::pageDown:
    case LK::backspace:
    case LK::del:
    case LK::space:
        return true;
    case LK::enter:
        // Ctrl + Enter stays free for shortcuts, while Shift + Enter and Alt + Enter count as
        // typing.
        return !combo.ctrl;
    default:
        break;
    }
    // Requires a label of exactly one character, so Ctrl or Alt with a letter is free for
    // shortcuts but the letter alone or with Shift is not.
    return !combo.ctrl && !combo.alt && LK::isCharacter(combo.key) && LK::displayLabel(combo.key).size() == 1;
}

std::optional<QString> reservedReason(const KeyCombo &combo)
{
    // These checks want Alt and nothing else, so Ctrl + Alt + F4 is not caught by them.
    const bool altOnly = combo.alt && !combo.ctrl && !combo.shift;
    if (altOnly && combo.key == LK::fKey(4))
        return QStringLiteral("Windows uses Alt + F4 to close the app.");
    if (altOnly && (combo.key == LK::tab || combo.key == LK::escape || combo.key == LK::space))
        return QString(QStringLiteral("Windows uses ") + combo.label()
                       + QStringLiteral(" to switch or manage windows."));
    if (combo.ctrl && combo.alt && combo.key == LK::del)
        return QStringLiteral("Ctrl + Alt + Delete belongs to Windows.");
    // Shift and Alt are not looked at, so Ctrl + Esc and Ctrl + Shift + Esc are both refused, and
    // the label names the one pressed.
    if (combo.ctrl && combo.key == LK::escape)
        return QString(QStringLiteral("Windows uses ") + combo.label()
                       + QStringLiteral(" for the Start menu or Task Manager."));
    if (combo.key == LK::printScreen)
        return QStringLiteral("Print Screen belongs to Windows.");
    // Ctrl + Tab passes, since only Tab with or without Shift moves between fields.
    if (combo.key == LK::tab && !combo.ctrl && !combo.alt)
        return QStringLiteral("Tab and Shift + Tab move between fields.");
    // Only the bare key is reserved; with a modifier held, Enter gets past this check.
    if (combo.key == LK::enter && !combo.ctrl && !combo.shift && !combo.alt)
        return QStringLiteral("Enter confirms or moves to the next field.");
    return std::nullopt;
}

} // namespace orvane

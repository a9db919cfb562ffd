/*
 * Maps each keyboard mode to its stored name, its label and its description, and maps a stored
 * name back to the mode. The way back searches the list of modes using the same name function that
 * writes them, so the two directions cannot drift apart.
 */
#include "core/keyboard/keyboard_mode.h"

namespace orvane {

QString keyboardModeName(KeyboardMode mode)
{
    switch (mode) {
    case KeyboardMode::standard:
        return QStringLiteral("standard");
    case KeyboardMode::keyboardFirst:
        return QStringLiteral("keyboardFirst");
    case KeyboardMode::keyboardOnly:
        return QStringLiteral("keyboardOnly");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return {};
}

QString keyboardModeLabel(KeyboardMode mode)
{
    switch (mode) {
    case KeyboardMode::standard:
        return QStringLiteral("Standard");
    case KeyboardMode::keyboardFirst:
        return QStringLiteral("Keyboard First");
    case KeyboardMode::keyboardOnly:
        return QStringLiteral("Keyboard Only");
    }
    return {};
}

QString keyboardModeDescription(KeyboardMode mode)
{
    switch (mode) {
    case KeyboardMode::standard:
        return QStringLiteral("Normal behaviour.");
    case KeyboardMode::keyboardFirst:
        return QStringLiteral(
            "Shortcut hints on the main buttons, and the first field is ready to type in when a "
            "screen opens.");
    case KeyboardMode::keyboardOnly:
        return QStringLiteral(
            "Everything in Keyboard First, plus stronger focus outlines and hints on every button. "
            "The mouse still works.");
    }
    return {};
}

std::optional<KeyboardMode> keyboardModeByName(const QString &name)
{
    // The match is exact, including letter case; an unknown name gives none and leaves the
    // fallback to the caller.
    for (const auto mode : allKeyboardModes()) {
        if (keyboardModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

const QList<KeyboardMode> &allKeyboardModes()
{
    // Built once on first use. A new mode must be added here too, or its stored name will not be
    // found again.
    static const QList<KeyboardMode> modes {KeyboardMode::standard, KeyboardMode::keyboardFirst,
                                            KeyboardMode::keyboardOnly};
    return modes;
}

} // namespace orvane

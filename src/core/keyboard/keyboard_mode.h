#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// How much the program leans on the keyboard; stored by member name.
enum class KeyboardMode { standard, keyboardFirst, keyboardOnly };

QString keyboardModeName(KeyboardMode mode);
QString keyboardModeLabel(KeyboardMode mode);
QString keyboardModeDescription(KeyboardMode mode);
std::optional<KeyboardMode> keyboardModeByName(const QString &name);
const QList<KeyboardMode> &allKeyboardModes();

} // namespace orvane

#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The e-mail check of the sign-in pages: a message, or none when the text is an address.
std::optional<QString> validateEmail(const QString &text);

} // namespace orvane

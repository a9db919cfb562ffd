#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace orvane {

// The number as WhatsApp's click-to-chat address wants it: every non-digit dropped, then ten digits get
// "91" in front and twelve digits starting with "91" stay as they are; anything else gives nothing.
std::optional<QString> whatsappNumber(const std::optional<QString> &phone);

// The click-to-chat address (a setting of the build) for `number`, with `text` as its "text" value, encoded
// as a URI component so that line breaks, "&", "?" and "#" arrive whole.
QUrl whatsappChatUrl(const QString &number, const QString &text);

} // namespace orvane

#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace orvane {

// JSON text of any value, scalars included, in compact form.
QByteArray encodeJson(const QJsonValue &value);
// The value of a JSON text of any kind, or none when the text is not JSON.
std::optional<QJsonValue> decodeJson(const QByteArray &text);

} // namespace orvane

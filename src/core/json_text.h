#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace orvane {

// JSON text of any value, scalars included, in compact form.
QByteArray encodeJson(const QJsonValue &value);
// The value of a JSON text of any kind, or none when the text is not JSON.
std::optional<QJsonValue> decodeJson(const QByteArray &text);
// The first `count` elements of a JSON list text, decoded from only the bytes that hold them: for a long
// answer whose head is wanted before the whole is read. None when the text is not a list of more than `count`
// elements or those bytes are not JSON.
std::optional<QJsonArray> decodeLeadingElements(const QByteArray &text, qsizetype count);
// The plain text of a string, number or boolean: the string itself, a whole number without a fraction, any
// other number with 17 significant digits, "true" or "false". None for other kinds.
std::optional<QString> scalarText(const QJsonValue &value);

} // namespace orvane

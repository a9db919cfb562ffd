#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// JSON text of any value, scalars included, in compact form.
QByteArray encodeJson(const QJsonValue &value);
// The value of a JSON text of any kind, or none when the text is not JSON.
std::optional<QJsonValue> decodeJson(const QByteArray &text);
// The first `count` elements of a JSON list text, decoded from only the bytes that hold them: for a long
// answer whose head is wanted before the whole is read. None when the text is not a list of more than `count`
// elements or those bytes are not JSON.
std::optional<QJsonArray> decodeLeadingElements(const QByteArray &text, qsizetype count);
// One pass over a JSON list text that follows only strings and nesting: where each element begins and, once
// the list's closing bracket is met (`whole`), the offset just after it, so that element k is the bytes
// [bounds[k], bounds[k + 1] - 1). With `most` above 0 the pass stops once `most` elements have ended.
// Empty when the text is not a list or has more than blanks after it; the elements' own text is checked when
// they are decoded.
struct JsonListScan
{
    std::vector<qsizetype> bounds;
    bool whole = false;
};
JsonListScan scanJsonList(const QByteArray &text, qsizetype most = 0);
// The plain text of a string, number or boolean: the string itself, a whole number without a fraction, any
// other number with 17 significant digits, "true" or "false". None for other kinds.
std::optional<QString> scalarText(const QJsonValue &value);

} // namespace orvane

/*
 * Turns JSON values into text and back, getting round QJsonDocument's limit to objects and lists
 * by carrying a scalar inside a one-element list. For long lists, scanJsonList finds where the
 * elements begin without decoding them, and decodeLeadingElements uses those offsets to cut out
 * and parse only the head. Bad input comes back as an empty optional or as empty bounds.
 */
#include "core/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane {

QByteArray encodeJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A document holds only objects and lists: write the scalar inside a list and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    // For true the wrapped text is "[true]", 6 bytes; taking 4 bytes from offset 1 leaves "true".
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> decodeJson(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error == QJsonParseError::NoError) {
        if (doc.isObject())
            return QJsonValue(doc.object());
        return QJsonValue(doc.array());
    }
    const QByteArray trimmed = text.trimmed();
    // Text that opens like an object or list has already failed as a document, so only scalars go
    // on to be wrapped.
    if (trimmed.isEmpty() || trimmed.startsWith('{') || trimmed.startsWith('['))
        return std::nullopt;
    // A scalar answer ("true", 42, "text"): read it as the one element of a list.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + trimmed + ']', &error);
    // The size check turns down text such as "1,2", which becomes a valid list of two once
    // wrapped.
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

// For "[1,[2,3]]" the bounds are 1, 3 and 9: the comma at offset 5 lies at depth 1 and is passed
// over. An empty list "[]" still gives two bounds, 1 and 2, with nothing between them.
JsonListScan scanJsonList(const QByteArray &text, qsizetype most)
{
    const char *data = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(data[i]))
        ++i;
    if (i == n || data[i] != '[')
        return {};
    // The separators of the list itself are the commas outside every string, object and inner list.
    JsonListScan scan;
    scan.bounds.push_back(i + 1);
    int depth = 0;
    for (++i; i < n; ++i) {
        switch (data[i]) {
        case '"':
            for (++i; i < n && data[i] != '"'; ++i) {
                // Step over the escaped character, so that an escaped quote does not end the
                // string.
                if (data[i] == '\\')
                    ++i;
            }
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case '}':
            if (--depth < 0)
                return {};
            break;
        case ']':
            if (depth-- > 0)
                break;
            scan.bounds.push_back(i + 1);
            for (++i; i < n; ++i) {
                if (!isBlank(data[i]))
                    return {};
            }
            scan.whole = true;
            return scan;
        case ',':
            if (depth == 0) {
                scan.bounds.push_back(i + 1);
                // There is one bound more than elements ended: with `most` 2, "[1,2,3]" stops at
                // its second comma with bounds 1, 3 and 5.
                if (most > 0 && qsizetype(scan.bounds.size()) > most)
                    return scan;
            }
            break;
        default:
            break;
        }
    }
    // The text ran out before the list was closed.
    return {};
}

std::optional<QJsonArray> decodeLeadingElements(const QByteArray &text, qsizetype count)
{
    if (count < 1)
        return std::nullopt;
    const JsonListScan scan = scanJsonList(text, count);
    if (scan.bounds.empty() || scan.whole)
        return std::nullopt; // not a list, or one that ends within `count` elements
    // The bytes up to the comma after element `count`, closed as a list.
    QJsonParseError error;
    // The last bound lies just after a comma, so one byte less drops it: "[1,2,3]" with count 2 is
    // cut to "[1,2" and closed again.
    const QJsonDocument head = QJsonDocument::fromJson(text.left(scan.bounds.back() - 1) + ']', &error);
    if (error.error != QJsonParseError::NoError || head.array().size() != count)
        return std::nullopt;
    return head.array();
}

std::optional<QString> scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

} // namespace orvane

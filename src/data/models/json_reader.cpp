/*
 * Reads typed values out of one JSON object and throws a JsonReadError naming the key when a value
 * breaks its rule. The optional readers treat a missing key and a null alike, while a value of the
 * wrong type throws even there. Most required readers and those with a fallback are built on the
 * optional ones, so the type checks sit in few places. List readers add the element's index to the
 * path, and each enclosing level puts its own key in front through under().
 */
#include "data/models/json_reader.h"

#include <cmath>

namespace orvane {

namespace {

// For the path "lines[2].qty" the message starts with: Cannot read "lines[2].qty":
std::string describe(const QString &path, const QString &problem)
{
    return QString(QStringLiteral("Cannot read \"") + path + QStringLiteral("\": ") + problem).toStdString();
}

// An index attaches directly and a key after a dot: "lines[2]" with "qty" gives "lines[2].qty",
// and "lines" with "[3].name" gives "lines[3].name". An empty prefix adds nothing, so no path
// starts with a stray dot.
QString joinPath(const QString &prefix, const QString &path)
{
    if (prefix.isEmpty())
        return path;
    if (path.startsWith(QLatin1Char('[')))
        return prefix + path;
    return prefix + QLatin1Char('.') + path;
}

} // namespace

// Path and problem are also kept apart from the finished message, because under() needs both to
// build a new one.
JsonReadError::JsonReadError(const QString &path, const QString &problem)
    : std::runtime_error(describe(path, problem))
    , m_path(path)
    , m_problem(problem)
{ }

// Gives a new error and leaves this one unchanged. The message is composed afresh from the longer
// path, so the wording is not nested once per level.
JsonReadError JsonReadError::under(const QString &prefix) const
{
    return JsonReadError(joinPath(prefix, m_path), m_problem);
}

// The reader holds its own QJsonObject, so it may outlive the argument, even a temporary one.
JsonReader::JsonReader(const QJsonObject &object)
    : m_object(object)
{ }

// The wording matches the expected types named by the readers, so a message reads like "expected a
// number, got a text". A missing key, which Qt reports as Undefined, is "nothing".
QString JsonReader::typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a flag");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Looks the value up again to name its actual type, a cost paid only on failure. It never returns,
// so callers may go on as if the check had passed.
void JsonReader::wrongType(const QString &key, const char *expected) const
{
    throw JsonReadError(key,
                        QStringLiteral("expected ") + QLatin1String(expected) + QStringLiteral(", got ")
                            + typeName(m_object.value(key)));
}

void JsonReader::missing(const QString &key) const
{
    throw JsonReadError(key, QStringLiteral("required value is missing"));
}

bool JsonReader::has(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

QJsonValue JsonReader::value(const QString &key) const
{
    return m_object.value(key);
}

// An empty text counts as present and is returned as it is; only a missing key or a null reaches
// missing(), which always throws.
QString JsonReader::text(const QString &key) const
{
    if (const std::optional<QString> t = optText(key))
        return *t;
    missing(key);
}

// Each optional value is looked up once: a record of many fields costs one lookup per field.
std::optional<QString> JsonReader::optText(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        wrongType(key, "a text");
    return v.toString();
}

// The fallback stands in for a missing or null value only; a number under this key still throws.
QString JsonReader::textOr(const QString &key, const QString &fallback) const
{
    return optText(key).value_or(fallback);
}

double JsonReader::number(const QString &key) const
{
    if (const std::optional<double> d = optNumber(key))
        return *d;
    missing(key);
}

std::optional<double> JsonReader::optNumber(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        wrongType(key, "a number");
    return v.toDouble();
}

double JsonReader::numberOr(const QString &key, double fallback) const
{
    return optNumber(key).value_or(fallback);
}

// Drops the fraction towards zero: 7.9 becomes 7 and -7.9 becomes -7. The range is checked before
// the cast, because casting a double that does not fit is undefined in C++. The lower test is
// strict since -2^63 itself fits, while 2^63 does not.
qint64 JsonReader::integer(const QString &key) const
{
    const double d = std::trunc(number(key));
    // 2^63 is the first whole double beyond the range; a value past it has no integer to become.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        wrongType(key, "a whole number");
    return static_cast<qint64>(d);
}

// The presence test must come first, as integer() treats a missing or null value as an error.
std::optional<qint64> JsonReader::optInteger(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return integer(key);
}

qint64 JsonReader::integerOr(const QString &key, qint64 fallback) const
{
    return optInteger(key).value_or(fallback);
}

bool JsonReader::flag(const QString &key) const
{
    if (const std::optional<bool> b = optFlag(key))
        return *b;
    missing(key);
}

std::optional<bool> JsonReader::optFlag(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        wrongType(key, "a flag");
    return v.toBool();
}

bool JsonReader::flagOr(const QString &key, bool fallback) const
{
    return optFlag(key).value_or(fallback);
}

// Tries the form with milliseconds first and the plain ISO form second, and throws with the text
// itself when neither fits. A time with an offset is converted: "2024-05-01T10:00:00Z" becomes
// 15:30 where local time is five and a half hours ahead of UTC. Text without an offset is taken as
// local time already.
QDateTime JsonReader::time(const QString &key) const
{
    const QString t = text(key);
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid())
        throw JsonReadError(key, QStringLiteral("expected a date and time, got \"") + t + QLatin1Char('"'));
    return dt.toLocalTime();
}

std::optional<QDateTime> JsonReader::optTime(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return time(key);
}

// Missing and null are reported as a missing value, anything else that is not an object as a wrong
// type, so the two faults stay distinct in the message.
QJsonObject JsonReader::objectAt(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        missing(key);
    if (!v.isObject())
        wrongType(key, "an object");
    return v.toObject();
}

std::optional<QJsonObject> JsonReader::optObject(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return objectAt(key);
}

// An empty list satisfies the requirement; only a missing or null value is an error.
QJsonArray JsonReader::array(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull())
        missing(key);
    if (!v.isArray())
        wrongType(key, "a list");
    return v.toArray();
}

QJsonArray JsonReader::arrayOr(const QString &key) const
{
    if (!has(key))
        return {};
    return array(key);
}

// Converts a list whose elements must all have one JSON type. Nothing is skipped: a null among
// texts fails too, unlike a null under an optional key. The error path carries the zero-based
// index, so a number in second place under "tags" is reported as "tags[1]". The type is checked
// before take runs, so take can convert without checks of its own.
template<typename T, typename Take>
QList<T> JsonReader::elements(const QString &key, const QJsonArray &array, QJsonValue::Type type,
                              const char *expected, Take take)
{
    QList<T> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue v = array.at(i);
        if (v.type() != type)
            throw JsonReadError(key + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'),
                                QStringLiteral("expected ") + QLatin1String(expected)
                                    + QStringLiteral(", got ") + typeName(v));
        out.append(take(v));
    }
    return out;
}

QStringList JsonReader::textsOf(const QString &key, const QJsonArray &array)
{
    return elements<QString>(key, array, QJsonValue::String, "a text",
                             [](const QJsonValue &v) { return v.toString(); });
}

QStringList JsonReader::textList(const QString &key) const
{
    return textsOf(key, arrayOr(key));
}

// Differs from textList only in using array() rather than arrayOr(), so a missing or null list
// throws here instead of reading as empty.
QStringList JsonReader::requiredTextList(const QString &key) const
{
    return textsOf(key, array(key));
}

QList<double> JsonReader::numberList(const QString &key) const
{
    return elements<double>(key, arrayOr(key), QJsonValue::Double, "a number",
                            [](const QJsonValue &v) { return v.toDouble(); });
}

QList<QJsonObject> JsonReader::objectList(const QString &key) const
{
    return elements<QJsonObject>(key, array(key), QJsonValue::Object, "an object",
                                 [](const QJsonValue &v) { return v.toObject(); });
}

// A value of 3.0 is whole and gives 3, while 3.5 throws, where optInteger would give 3.
std::optional<qint64> JsonReader::optExactInteger(const QString &key) const
{
    const std::optional<double> d = optNumber(key);
    if (!d)
        return std::nullopt;
    if (!std::isfinite(*d) || std::trunc(*d) != *d)
        wrongType(key, "a whole number");
    return static_cast<qint64>(*d);
}

} // namespace orvane

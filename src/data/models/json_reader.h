#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace orvane {

// A server object that cannot be read into a record: a required key is missing or a value has the wrong
// JSON type. `path()` names the key, with the path through sub-records and lists ("lines[2].qty").
class JsonReadError : public std::runtime_error
{
public:
    explicit JsonReadError(const QString &path, const QString &problem);

    const QString &path() const { return m_path; }
    const QString &problem() const { return m_problem; }

    // The same error seen from one level up: `prefix` is the key (and index) that led to it.
    JsonReadError under(const QString &prefix) const;

private:
    QString m_path;
    QString m_problem;
};

// Reads the fields of one record from one JSON object, following the record rules: required values must be
// present with the right type; optional ones fall back to their default or stay absent; numbers are kept as
// sent; integers drop their fraction; business dates stay text; event times become local time; sub-records
// and lists are read element by element, and any failure names its full key path.
class JsonReader
{
public:
    explicit JsonReader(const QJsonObject &object);

    const QJsonObject &object() const { return m_object; }
    bool has(const QString &key) const; // present and not null
    QJsonValue value(const QString &key) const; // as sent (Undefined when missing)

    // Texts
    QString text(const QString &key) const;
    std::optional<QString> optText(const QString &key) const;
    QString textOr(const QString &key, const QString &fallback) const;

    // Numbers (amounts, prices, rates, quantities): kept as sent
    double number(const QString &key) const;
    std::optional<double> optNumber(const QString &key) const;
    double numberOr(const QString &key, double fallback) const;

    // Integers: a number made whole by dropping the fraction
    qint64 integer(const QString &key) const;
    std::optional<qint64> optInteger(const QString &key) const;
    qint64 integerOr(const QString &key, qint64 fallback) const;

    // Flags
    bool flag(const QString &key) const;
    bool flagOr(const QString &key, bool fallback = false) const;
    std::optional<bool> optFlag(const QString &key) const;

    // Event times (ISO 8601), in local time
    QDateTime time(const QString &key) const;
    std::optional<QDateTime> optTime(const QString &key) const;

    // Nested objects and lists
    QJsonObject objectAt(const QString &key) const;
    std::optional<QJsonObject> optObject(const QString &key) const;
    QJsonArray array(const QString &key) const;
    QJsonArray arrayOr(const QString &key) const; // missing or null → empty
    QStringList textList(const QString &key) const; // optional: missing or null → empty
    QList<double> numberList(const QString &key) const; // optional: missing or null → empty
    QStringList requiredTextList(const QString &key) const; // required, may be empty
    // A required list whose elements are objects, kept as sent.
    QList<QJsonObject> objectList(const QString &key) const;

    // An integer that must arrive whole when present: a number with a fraction fails instead of being cut.
    std::optional<qint64> optExactInteger(const QString &key) const;

    // Reads the nested object under `key` with `read(JsonReader)`; failures inside are reported under `key`.
    // Serves sub-objects whose fields belong to the enclosing record rather than to a record of their own.
    template<typename F>
    auto within(const QString &key, F &&read) const
    {
        const JsonReader inner(objectAt(key));
        try {
            return read(inner);
        } catch (const JsonReadError &e) {
            throw e.under(key);
        }
    }

    // As `within`, for a nested object that may be missing or null: then `read` sees an empty object.
    template<typename F>
    auto optWithin(const QString &key, F &&read) const
    {
        if (!has(key))
            return read(JsonReader(QJsonObject()));
        return within(key, std::forward<F>(read));
    }

    // A sub-record read with T::fromJson; failures inside are reported under `key`.
    template<typename T>
    T record(const QString &key) const
    {
        const QJsonObject o = objectAt(key);
        try {
            return T::fromJson(o);
        } catch (const JsonReadError &e) {
            throw e.under(key);
        }
    }

    template<typename T>
    std::optional<T> optRecord(const QString &key) const
    {
        if (!has(key))
            return std::nullopt;
        return record<T>(key);
    }

    // A list of sub-records, each read with T::fromJson, in the server's order.
    template<typename T>
    QList<T> list(const QString &key) const
    {
        const QJsonArray read = array(key);
        return readList<T>(key, read, 0, read.size());
    }

    template<typename T>
    QList<T> optList(const QString &key) const
    {
        const QJsonArray read = arrayOr(key);
        return readList<T>(key, read, 0, read.size());
    }

    // Reads each element of a top-level array with T::fromJson; failures name the index ("[3].name").
    template<typename T>
    static QList<T> listOf(const QJsonArray &array)
    {
        return readList<T>(QString(), array, 0, array.size());
    }
    // The elements [from, to) only, read and named as listOf reads them.
    template<typename T>
    static QList<T> listOf(const QJsonArray &array, qsizetype from, qsizetype to)
    {
        return readList<T>(QString(), array, from, to);
    }

    static QString typeName(const QJsonValue &value);

private:
    template<typename T>
    static QList<T> readList(const QString &key, const QJsonArray &array, qsizetype from, qsizetype to)
    {
        QList<T> out;
        out.reserve(to - from);
        for (qsizetype i = from; i < to; ++i) {
            const QJsonValue v = array.at(i);
            // The element's place is written out only for an error.
            const auto where = [&]() -> QString {
                return key + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
            };
            if (!v.isObject())
                throw JsonReadError(where(), QStringLiteral("expected an object, got ") + typeName(v));
            try {
                out.append(T::fromJson(v.toObject()));
            } catch (const JsonReadError &e) {
                throw e.under(where());
            }
        }
        return out;
    }

    static QStringList textsOf(const QString &key, const QJsonArray &array);

    template<typename T, typename Take>
    static QList<T> elements(const QString &key, const QJsonArray &array, QJsonValue::Type type,
                             const char *expected, Take take);

    [[noreturn]] void wrongType(const QString &key, const char *expected) const;
    [[noreturn]] void missing(const QString &key) const;

    QJsonObject m_object;
};

} // namespace orvane

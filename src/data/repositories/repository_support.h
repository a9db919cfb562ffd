#pragma once

#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/query_map.h"
#include "data/models/json_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <utility>

// Small helpers shared by the repositories: building paths and queries, and reading answers into records.
namespace orvane::repo {

// A value placed into a path (an id, a provider key), percent-encoded as one path segment so that "/",
// "?", "#", ".." or spaces in it cannot change which endpoint the request reaches. An empty value throws
// FormatError: it would address the collection instead of one record.
QString segment(const QString &value);

// The path `base` + "/" + each value as its own encoded segment.
QString path(const QString &base, std::initializer_list<QString> values);

enum class Verb { post, put, patch };

// Sends `body` with `verb`: the one step behind every save that posts a new record and changes an existing
// one with the endpoint's own verb.
QCoro::Task<QJsonValue> send(ApiClient *api, Verb verb, QString path, std::optional<QJsonValue> body);

// A query parameter with a value, and one that goes out as its bare name when `value` is none.
inline QueryParam param(const QString &name, const QString &value)
{
    return {name, value};
}
inline QueryParam param(const QString &name, const std::optional<QString> &value)
{
    return {name, value};
}

// The answer as one record.
template<typename T>
T recordOf(const QJsonValue &answer)
{
    return T::fromJson(asObject(answer));
}

// The answer as a list of records, each element an object read in the answer's order.
template<typename T>
QList<T> recordsOf(const QJsonValue &answer)
{
    return JsonReader::listOf<T>(asList(answer));
}

// A list of records held under `key` of the answer object (which must be present).
template<typename T>
QList<T> recordsAt(const QJsonValue &answer, const QString &key)
{
    return JsonReader(asObject(answer)).list<T>(key);
}

// The answer's list, each element an object handed to `read` as a JsonReader, in the answer's order; a
// failure names the element's index.
template<typename Read>
auto mapObjects(const QJsonValue &answer, Read read)
    -> QList<decltype(read(std::declval<const JsonReader &>()))>
{
    const QJsonArray list = asList(answer);
    QList<decltype(read(std::declval<const JsonReader &>()))> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue v = list.at(i);
        const QString where = QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        if (!v.isObject())
            throw JsonReadError(where, QStringLiteral("expected an object, got ") + JsonReader::typeName(v));
        try {
            out.append(read(JsonReader(v.toObject())));
        } catch (const JsonReadError &e) {
            throw e.under(where);
        }
    }
    return out;
}

// The required text under `key` of the answer object.
QString textAt(const QJsonValue &answer, const QString &key);

// The required integer under `key` of the answer object (fraction dropped).
qint64 integerAt(const QJsonValue &answer, const QString &key);

// Every element of the answer's list as a text; an element of another kind fails the read.
QStringList textsOf(const QJsonValue &answer);

// An insertion-ordered JSON text (the Tally upload records) as a value the client can send.
QJsonValue jsonValueOf(const QByteArray &compactJson);

} // namespace orvane::repo

/*
 * Builds encoded paths, sends bodies and takes single values out of answers for the repositories.
 * Path building runs through segment, so an unusable id stops a call before it reaches the client,
 * while the reading functions throw when an answer has the wrong shape.
 */
#include "data/repositories/repository_support.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

namespace orvane::repo {

QString segment(const QString &value)
{
    // An empty segment would address the collection itself ("DELETE /invoices/").
    if (value.isEmpty())
        throw FormatError(QStringLiteral("This record has no id yet, so it cannot be sent to the server."));
    // "." and ".." would climb the path: write their dots encoded as well.
    if (value.count(QLatin1Char('.')) == value.size())
        return QString(value.size(), QLatin1Char('.')).replace(QLatin1Char('.'), QStringLiteral("%2E"));
    // Percent-encoding leaves pure ASCII, so the Latin-1 conversion loses nothing: "a/b c" becomes
    // "a%2Fb%20c".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Only the values are encoded; `base` is copied as it stands and must already be a valid path.
// Base "/x" with "a" and "b/c" gives "/x/a/b%2Fc".
QString path(const QString &base, std::initializer_list<QString> values)
{
    QString out = base;
    for (const QString &value : values) {
        out += QLatin1Char('/');
        out += segment(value);
    }
    return out;
}

QCoro::Task<QJsonValue> send(ApiClient *api, Verb verb, QString path, std::optional<QJsonValue> body)
{
    switch (verb) {
    case Verb::put: {
        const QJsonValue answer = co_await api->put(path, body);
        co_return answer;
    }
    case Verb::patch: {
        const QJsonValue answer = co_await api->patch(path, body);
        co_return answer;
    }
    // Leaves the switch for the call below it, which also gives the coroutine a result on every
    // way out.
    case Verb::post:
        break;
    }
    const QJsonValue answer = co_await api->post(path, body);
    co_return answer;
}

QString textAt(const QJsonValue &answer, const QString &key)
{
    return JsonReader(asObject(answer)).text(key);
}

qint64 integerAt(const QJsonValue &answer, const QString &key)
{
    return JsonReader(asObject(answer)).integer(key);
}

QStringList textsOf(const QJsonValue &answer)
{
    const QJsonArray list = asList(answer);
    QStringList out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue v = list.at(i);
        // One element of another kind fails the whole list: ["a", 5] throws with the place "[1]"
        // and returns nothing.
        if (!v.isString()) {
            throw JsonReadError(QLatin1Char('[') + QString::number(i) + QLatin1Char(']'),
                                QStringLiteral("expected a text, got ") + JsonReader::typeName(v));
        }
        out.append(v.toString());
    }
    return out;
}

QJsonValue jsonValueOf(const QByteArray &compactJson)
{
    // Wrapped in a list so that any JSON value parses; the text was written by our own records.
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + compactJson + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw FormatError(QStringLiteral("Could not write the upload: ") + error.errorString());
    // Takes the value back out of the wrapping list: the text 5 was parsed as [5] and comes back
    // as 5.
    return doc.array().at(0);
}

} // namespace orvane::repo

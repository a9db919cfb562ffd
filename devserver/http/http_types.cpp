/*
 * Reads checked values out of a request, and turns what is wrong with it into an HttpError whose
 * toJson() gives the error body. The throw helpers never return, so bodyObject() and
 * requiredText() carry on after them without an else. Nothing here is shared between calls.
 */
#include "http/http_types.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace orvane::devserver {

QJsonValue Reply::json() const
{
    if (raw.isEmpty())
        return body;
    // Text that does not parse, or holds no array, comes out as an empty object rather than an
    // error.
    const QJsonDocument document = QJsonDocument::fromJson(raw);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

ReadBackup::~ReadBackup()
{
    // The result of the removal is ignored, so a file already renamed away is no error.
    if (!file.isEmpty())
        QFile::remove(file);
}

QString Request::queryValue(const QString &name) const
{
    // The first of several wins: "a=1&a=2" gives "1" for "a". Only hasQuery() tells a bare name
    // from an absent one.
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

bool Request::hasQuery(const QString &name) const
{
    for (const auto &item : query) {
        if (item.first == name)
            return true;
    }
    return false;
}

QJsonObject Request::bodyObject() const
{
    // A literal JSON null counts as no body, while [] or "x" is refused.
    if (body.isUndefined() || body.isNull())
        return {};
    if (!body.isObject())
        throwBadRequest(QStringLiteral("The request body must be a JSON object."));
    return body.toObject();
}

// The base is built first, so it copies `message` before the member takes it over.
HttpError::HttpError(int status, QString message, QString code)
    : std::runtime_error(message.toStdString())
    , m_status(status)
    , m_message(std::move(message))
    , m_code(std::move(code))
{ }

QJsonObject HttpError::toJson() const
{
    QJsonObject error {{QStringLiteral("message"), m_message}};
    if (!m_code.isEmpty())
        error.insert(QStringLiteral("code"), m_code);
    return QJsonObject {{QStringLiteral("error"), error}};
}

void throwInvalid(const QString &message)
{
    throw HttpError(422, message, s("invalid"));
}

void requireAdmin(const Caller &caller)
{
    if (!caller.isAdmin())
        throwForbidden();
}

void throwForbidden()
{
    throw HttpError(403, QStringLiteral("You do not have permission to do that."),
                    QStringLiteral("forbidden"));
}

void throwNotFound()
{
    throw HttpError(404, QStringLiteral("That could not be found. It may have been deleted."),
                    QStringLiteral("not_found"));
}

void throwBadRequest(const QString &message)
{
    throw HttpError(400, message, QStringLiteral("invalid"));
}

void throwTooManyRequests(int retryAfterSeconds)
{
    HttpError error(429, QStringLiteral("Too many requests. Please wait a moment and try again."),
                    QStringLiteral("too_many_requests"));
    // Zero or a negative wait goes out as 1.
    error.setHeader("Retry-After", QByteArray::number(std::max(1, retryAfterSeconds)));
    throw error;
}

QString requiredText(const QJsonObject &body, const QString &key, const QString &label, bool trim)
{
    const QJsonValue value = body.value(key);
    if (!value.isString())
        throwBadRequest(label % QStringLiteral(" is required."));
    // With `trim`, "  " becomes empty and is refused below; without it, the blanks pass as given.
    const QString text = trim ? value.toString().trimmed() : value.toString();
    if (text.isEmpty())
        throwBadRequest(label % QStringLiteral(" is required."));
    return text;
}

} // namespace orvane::devserver

/*
 * Turns a kept bill into a JSON object and back, and makes the random key a bill is identified by.
 * Writing accepts whatever the fields hold, while reading is strict: a required text that is
 * missing or of another kind throws FormatError, so no half-read bill is returned. Only the body,
 * the error and the attempt count may be absent.
 */
#include "core/pending_save.h"

#include "core/api_exception.h"

#include <QRandomGenerator>

namespace orvane {

namespace {

QString requiredText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        throw FormatError(QStringLiteral("A kept bill has no readable \"") + key + QStringLiteral("\"."));
    return value.toString();
}

} // namespace

QJsonObject PendingSave::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("scope"), scope);
    json.insert(QStringLiteral("method"), method);
    json.insert(QStringLiteral("path"), path);
    json.insert(QStringLiteral("body"), body);
    json.insert(QStringLiteral("label"), label);
    json.insert(QStringLiteral("createdAt"),
                createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    json.insert(QStringLiteral("error"), error ? QJsonValue(*error) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("attempts"), attempts);
    return json;
}

PendingSave PendingSave::fromJson(const QJsonObject &json)
{
    PendingSave entry;
    entry.id = requiredText(json, QStringLiteral("id"));
    entry.scope = requiredText(json, QStringLiteral("scope"));
    entry.method = requiredText(json, QStringLiteral("method"));
    entry.path = requiredText(json, QStringLiteral("path"));
    entry.body = json.value(QStringLiteral("body"));
    // A missing body becomes an explicit null, so a bill read without one equals a bill read with
    // "body": null.
    if (entry.body.isUndefined())
        entry.body = QJsonValue(QJsonValue::Null);
    entry.label = requiredText(json, QStringLiteral("label"));
    const QString created = requiredText(json, QStringLiteral("createdAt"));
    entry.createdAt = QDateTime::fromString(created, Qt::ISODateWithMs);
    if (!entry.createdAt.isValid())
        throw FormatError(QStringLiteral("A kept bill has an unreadable time: ") + created);
    // toJson writes local time with no offset, which reads back as local time. A text ending in
    // "Z" or an offset is accepted too, and is converted here to keep the field in local time.
    entry.createdAt = entry.createdAt.toLocalTime();
    const QJsonValue error = json.value(QStringLiteral("error"));
    if (error.isString())
        entry.error = error.toString();
    else if (!error.isNull() && !error.isUndefined())
        throw FormatError(QStringLiteral("A kept bill has an unreadable \"error\"."));
    // An absent or null count leaves the default 0; a fraction is cut off, so 2.7 reads as 2.
    const QJsonValue attempts = json.value(QStringLiteral("attempts"));
    if (attempts.isDouble())
        entry.attempts = static_cast<int>(attempts.toDouble());
    else if (!attempts.isNull() && !attempts.isUndefined())
        throw FormatError(QStringLiteral("A kept bill has an unreadable \"attempts\"."));
    return entry;
}

bool PendingSave::isQueueablePost() const
{
    return method == QStringLiteral("POST") && path == QStringLiteral("/invoices");
}

QString newIdempotencyKey()
{
    // The number prints without leading zeros, so the padding keeps the key at 16 digits: 0xabc
    // gives "0000000000000abc".
    const quint64 bits = QRandomGenerator::system()->generate64();
    return QString::number(bits, 16).rightJustified(16, QLatin1Char('0'));
}

} // namespace orvane

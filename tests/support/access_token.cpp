/*
 * Builds a three-part token around a Base64url JSON payload; its first and last parts are fixed
 * text, so the last does not change with the payload.
 */
#include "support/access_token.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

QString tokenFor(const QJsonValue &firmId, const QJsonValue &userId)
{
    QJsonObject payload;
    if (!firmId.isUndefined())
        payload.insert(QStringLiteral("firmId"), firmId);
    // A JSON null is not undefined, so it stays in the payload as a null value.
    if (!userId.isUndefined())
        payload.insert(QStringLiteral("userId"), userId);
    const QByteArray middle = QJsonDocument(payload)
                                  .toJson(QJsonDocument::Compact)
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(middle) + QStringLiteral(".c2ln");
}

} // namespace orvane::test

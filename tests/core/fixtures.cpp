#include "fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

PendingSave makePending(const QString &id, const QString &scope, const QJsonValue &body, const QString &label)
{
    PendingSave p;
    p.id = id;
    p.scope = scope;
    p.method = QStringLiteral("POST");
    p.path = QStringLiteral("/invoices");
    p.body = body;
    p.label = label;
    p.createdAt = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30, 456));
    return p;
}

ApiClient::Timeouts ClientRig::shortTimeouts()
{
    return ApiClient::Timeouts {std::chrono::milliseconds(400), std::chrono::milliseconds(700)};
}

ClientRig::ClientRig(const QUrl &base, ApiClient::Timeouts t)
    : timeouts(t)
{
    pointAt(base);
}

void ClientRig::pointAt(const QUrl &base)
{
    client = std::make_unique<ApiClient>(tokens, cache, queue, base, timeouts);
}

void ClientRig::signIn(const QJsonValue &firmId, const QJsonValue &userId)
{
    secrets.values.insert(TokenStore::key(), tokenFor(firmId, userId));
}

} // namespace orvane::test

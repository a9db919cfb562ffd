/*
 * Builds the pending saves and the client that tests share, with fixed values where a test has no
 * say.
 */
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

ClientRig::ClientRig(const QUrl &base, ApiClient::Timeouts t)
    : timeouts(t)
{
    pointAt(base);
}

void ClientRig::pointAt(const QUrl &base)
{
    // Replacing the pointer destroys the previous client, so a reference taken from it earlier
    // must not be used afterwards.
    client = ownedClientAt(base, timeouts);
}

} // namespace orvane::test

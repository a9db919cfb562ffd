/*
 * Wires a fake service, a client and the auth and firm repositories together for the session
 * tests. The constructor and goOffline() both go through pointAt(), which leaves the stores alone,
 * so a session stored earlier is still there offline.
 */
#include "session_rig.h"

#include <QJsonDocument>

namespace orvane::test {

QJsonObject userJson(const QString &id, const QString &firmId, const QString &role, const QString &firmName)
{
    return QJsonObject {{QStringLiteral("id"), id},
                        {QStringLiteral("email"), QString(id + QStringLiteral("@example.in"))},
                        {QStringLiteral("fullName"), QStringLiteral("Asha Rao")},
                        {QStringLiteral("role"), role},
                        {QStringLiteral("firm"),
                         QJsonObject {{QStringLiteral("id"), firmId}, {QStringLiteral("name"), firmName}}}};
}

SessionRig::SessionRig()
{
    pointAt(service.base());
}

void SessionRig::givenStoredSession(const QString &firmId, const QJsonObject &lastUser)
{
    signIn(firmId);
    if (!lastUser.isEmpty())
        prefs.values.insert(AuthRepository::lastUserKey(),
                            QString::fromUtf8(QJsonDocument(lastUser).toJson(QJsonDocument::Compact)));
}

void SessionRig::goOffline()
{
    pointAt(FakeService::refusedBase());
}

void SessionRig::pointAt(const QUrl &base)
{
    // Replaces all three objects, so a reference to *client, *auth or *firms taken before this
    // call dangles after it.
    client = ownedClientAt(base, patientTimeouts());
    service.watch(client.get());
    auth = std::make_unique<AuthRepository>(*client, prefs);
    firms = std::make_unique<FirmRepository>(*client, bus);
}

} // namespace orvane::test

#include "session_rig.h"

#include <QJsonDocument>

#include <stdexcept>

namespace orvane::test {

QCoro::Task<> RefusingSecureStore::remove(QString key)
{
    if (refuseRemoves)
        throw std::runtime_error("the secure store refused");
    co_await MemorySecureStore::remove(key);
}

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
    client = std::make_unique<ApiClient>(
        tokens, cache, queue, service.base(),
        ApiClient::Timeouts {std::chrono::milliseconds(400), std::chrono::milliseconds(700)});
    auth = std::make_unique<AuthRepository>(*client, prefs);
    firms = std::make_unique<FirmRepository>(*client, bus);
}

void SessionRig::givenStoredSession(const QString &firmId, const QJsonObject &lastUser)
{
    secrets.values.insert(TokenStore::key(), tokenFor(firmId));
    if (!lastUser.isEmpty())
        prefs.values.insert(AuthRepository::lastUserKey(),
                            QString::fromUtf8(QJsonDocument(lastUser).toJson(QJsonDocument::Compact)));
}

void SessionRig::goOffline()
{
    client = std::make_unique<ApiClient>(
        tokens, cache, queue, FakeService::refusedBase(),
        ApiClient::Timeouts {std::chrono::milliseconds(400), std::chrono::milliseconds(700)});
    auth = std::make_unique<AuthRepository>(*client, prefs);
    firms = std::make_unique<FirmRepository>(*client, bus);
}

} // namespace orvane::test

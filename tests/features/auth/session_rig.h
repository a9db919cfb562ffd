#pragma once

#include "data/repositories/auth_repository.h"
#include "data/repositories/firm_repository.h"
#include "support/signed_in_rig.h"

#include <QJsonObject>

#include <memory>

namespace orvane::test {

// The server's user object.
QJsonObject userJson(const QString &id, const QString &firmId, const QString &role = QStringLiteral("owner"),
                     const QString &firmName = QStringLiteral("Shree Traders"));

// The client, its stores and the auth and firm repositories against a FakeService. Its time-outs are
// patient: where it goes offline, nothing listens, and the refusal comes at once.
struct SessionRig : ClientStores
{
    SessionRig();

    // Stores a token of `firmId` and, when given, the last signed-in user.
    void givenStoredSession(const QString &firmId, const QJsonObject &lastUser = {});
    // Points the client at a base where nothing listens.
    void goOffline();

    FakeService service;
    ChangeBus bus;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<AuthRepository> auth;
    std::unique_ptr<FirmRepository> firms;

private:
    void pointAt(const QUrl &base);
};

} // namespace orvane::test

#pragma once

#include "core/api_client.h"
#include "core/change_bus.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/firm_repository.h"
#include "support/access_token.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"

#include <QJsonObject>

#include <memory>

namespace orvane::test {

// A secure store that can be told to refuse removals (the device refusing to forget a session).
class RefusingSecureStore : public MemorySecureStore
{
public:
    QCoro::Task<> remove(QString key) override;
    bool refuseRemoves = false;
};

// The server's user object.
QJsonObject userJson(const QString &id, const QString &firmId, const QString &role = QStringLiteral("owner"),
                     const QString &firmName = QStringLiteral("Shree Traders"));

// The client, its stores and the auth and firm repositories against a FakeService, with short time-outs.
struct SessionRig
{
    SessionRig();

    // Stores a token of `firmId` and, when given, the last signed-in user.
    void givenStoredSession(const QString &firmId, const QJsonObject &lastUser = {});
    // Points the client at a base where nothing listens.
    void goOffline();

    FakeService service;
    MemoryPrefsStore prefs;
    RefusingSecureStore secrets;
    TokenStore tokens {secrets};
    ResponseCache cache {prefs};
    SyncQueue queue {prefs};
    ChangeBus bus;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<AuthRepository> auth;
    std::unique_ptr<FirmRepository> firms;
};

} // namespace orvane::test

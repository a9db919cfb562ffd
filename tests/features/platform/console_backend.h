#pragma once

#include "core/api_client.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "data/repositories/platform_repository.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvane::test {

// The master console's repository over a loopback fake service.
struct ConsoleBackend
{
    FakeService service;
    MemorySecureStore secure;
    MemoryPrefsStore prefs;
    TokenStore tokens {secure};
    ResponseCache cache {prefs};
    SyncQueue queue {prefs};
    ApiClient api {tokens, cache, queue, service.base(), ApiClient::Timeouts {}};
    PlatformRepository platform {api};
};

inline QJsonObject tenantJson(const QString &id, const QString &name, int members = 1)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("members"), members}};
}

inline QJsonObject loginJson(const QString &id, const QString &email, const QString &role,
                             bool disabled = false)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("email"), email},
            {QStringLiteral("fullName"), QString(QStringLiteral("Name ") + id)},
            {QStringLiteral("role"), role},
            {QStringLiteral("disabled"), disabled}};
}

} // namespace orvane::test

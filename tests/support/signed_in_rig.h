#pragma once

#include "core/api_client.h"
#include "core/change_bus.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "support/access_token.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"

namespace orvane::test {

// The REST client and its stores, all in memory, against a loopback fake service, signed in: the stored
// access token names `firmId` (an undefined one: a token naming no firm). An area's rig derives from it
// and builds its repositories over `api` and `bus`.
struct SignedInRig
{
    explicit SignedInRig(const QJsonValue &firmId = QStringLiteral("A"), ApiClient::Timeouts timeouts = {})
        : api(tokens, cache, queue, service.base(), timeouts)
    {
        secure.values.insert(TokenStore::key(), tokenFor(firmId));
    }

    FakeService service;
    MemorySecureStore secure;
    MemoryPrefsStore prefs;
    TokenStore tokens {secure};
    ResponseCache cache {prefs};
    SyncQueue queue {prefs};
    ApiClient api;
    ChangeBus bus;
};

} // namespace orvane::test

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
#include "support/run_task.h"

#include <QJsonValue>
#include <QUrl>

#include <chrono>
#include <memory>

namespace orvane::test {

// Stores in `secure` a signed access token whose payload names `firmId` and, when given, `userId` (an
// undefined value leaves the key out): what a sign-in leaves behind. The program's own store, handed to it
// at start-up, is signed in the same way as the stores below.
inline void signIn(MemorySecureStore &secure, const QJsonValue &firmId,
                   const QJsonValue &userId = QJsonValue::Undefined)
{
    secure.values.insert(TokenStore::key(), tokenFor(firmId, userId));
}

// The REST client's stores, all in memory, and the clients a test points at a service over them: every
// client made here shares the stores, so signing in (storing an access token) signs them all in.
struct ClientStores
{
    // Signs the stores in (see the function above).
    void signIn(const QJsonValue &firmId, const QJsonValue &userId = QJsonValue::Undefined)
    {
        test::signIn(secure, firmId, userId);
    }

    // A client over these stores pointed at `base`.
    ApiClient clientAt(const QUrl &base, ApiClient::Timeouts timeouts = {})
    {
        return ApiClient(tokens, cache, queue, base, timeouts);
    }
    // The same, for a holder that replaces or drops its client during the test.
    std::unique_ptr<ApiClient> ownedClientAt(const QUrl &base, ApiClient::Timeouts timeouts = {})
    {
        return std::unique_ptr<ApiClient>(new ApiClient(clientAt(base, timeouts)));
    }

    // Time-outs short enough for a test that waits for a refused or silent server.
    static ApiClient::Timeouts shortTimeouts()
    {
        return ApiClient::Timeouts {std::chrono::milliseconds(400), std::chrono::milliseconds(700)};
    }
    // Time-outs longer than any wait of a test, for a test of what an answer does: on a busy machine a
    // loopback answer can take longer than short ones allow, and the request then fails where the test
    // expects its answer. A request such a test sees end was answered or aborted, never timed out.
    static ApiClient::Timeouts patientTimeouts()
    {
        const std::chrono::milliseconds longer(2 * waitBound());
        return ApiClient::Timeouts {longer, longer};
    }

    MemorySecureStore secure;
    MemoryPrefsStore prefs;
    TokenStore tokens {secure};
    ResponseCache cache {prefs};
    SyncQueue queue {prefs};
};

// The stores and a client against a loopback fake service, signed in: the stored access token names
// `firmId` (an undefined one: a token naming no firm). An area's rig derives from it and builds its
// repositories over `api` and `bus`.
struct SignedInRig : ClientStores
{
    explicit SignedInRig(const QJsonValue &firmId = QStringLiteral("A"), ApiClient::Timeouts timeouts = {})
        : api(clientAt(service.base(), timeouts))
    {
        signIn(firmId);
        service.watch(&api);
    }

    FakeService service;
    ApiClient api;
    ChangeBus bus;
};

} // namespace orvane::test

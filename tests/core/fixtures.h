#pragma once

#include "core/api_client.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "support/access_token.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"

#include <QJsonObject>
#include <QJsonValue>

#include <memory>

namespace orvane::test {

// What every request says when the server cannot be reached.
inline const QString offlineText = QStringLiteral("Cannot reach the server. Check your internet connection.");

// A sale bill as the till queues it.
inline QJsonObject bill(const QString &number)
{
    return QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")}, {QStringLiteral("number"), number}};
}

PendingSave makePending(const QString &id, const QString &scope, const QJsonValue &body = QJsonValue::Null,
                        const QString &label = QStringLiteral("Bill"));

// The client with its stores, all in memory, pointed at `base` with short time-outs.
struct ClientRig
{
    explicit ClientRig(const QUrl &base, ApiClient::Timeouts timeouts = shortTimeouts());

    static ApiClient::Timeouts shortTimeouts();
    void signIn(const QJsonValue &firmId, const QJsonValue &userId = QStringLiteral("u1"));
    void pointAt(const QUrl &base);

    MemoryPrefsStore prefs;
    MemorySecureStore secrets;
    TokenStore tokens {secrets};
    ResponseCache cache {prefs};
    SyncQueue queue {prefs};
    std::unique_ptr<ApiClient> client;
    ApiClient::Timeouts timeouts;
};

} // namespace orvane::test

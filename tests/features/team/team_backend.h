#pragma once

#include "core/api_client.h"
#include "core/change_bus.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/utilities_repository.h"
#include "shared/file_dialogs.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

// Open dialogs that hand back the next prepared path; none once they run out.
class ScriptedFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &extensions, QWidget *, Picked picked) override
    {
        askedFor = extensions;
        if (!paths.isEmpty())
            picked(paths.takeFirst());
    }
    void saveFile(const QString &, QWidget *, Picked) override { }

    QList<QString> paths;
    QStringList askedFor;
};

// The login and company requests over a loopback fake service, signed in to firm "A".
struct TeamBackend
{
    TeamBackend() { secure.values.insert(TokenStore::key(), tokenFor(QStringLiteral("A"))); }

    // An access token whose payload carries `firmId`.
    static QString tokenFor(const QString &firmId)
    {
        const QJsonObject payload {{QStringLiteral("firmId"), firmId}};
        const QByteArray middle =
            QJsonDocument(payload)
                .toJson(QJsonDocument::Compact)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return QString(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(middle)
                       + QStringLiteral(".c2ln"));
    }

    static QJsonObject userJson(const QString &firmId, const QString &role = QStringLiteral("owner"))
    {
        return {{QStringLiteral("id"), QStringLiteral("u1")},
                {QStringLiteral("email"), QStringLiteral("asha@example.com")},
                {QStringLiteral("fullName"), QStringLiteral("Asha")},
                {QStringLiteral("role"), role},
                {QStringLiteral("firm"),
                 QJsonObject {{QStringLiteral("id"), firmId},
                              {QStringLiteral("name"), QString(QStringLiteral("Firm ") + firmId)}}}};
    }

    FakeService service;
    MemorySecureStore secure;
    MemoryPrefsStore prefs;
    TokenStore tokens {secure};
    ResponseCache cache {prefs};
    SyncQueue queue {prefs};
    ApiClient api {tokens, cache, queue, service.base(), ApiClient::Timeouts {}};
    ChangeBus bus;
    AuthRepository auth {api, prefs};
    UtilitiesRepository utilities {api, bus};
    ScriptedFileDialogs dialogs;
};

} // namespace orvane::test

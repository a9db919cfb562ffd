#pragma once

#include "core/api_client.h"
#include "core/change_bus.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "shared/file_dialogs.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace orvane::test {

// File dialogs that open the next prepared file and save to a fixed path; nothing when cancelled.
class ScriptedFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked picked) override
    {
        if (!openPaths.isEmpty())
            picked(openPaths.takeFirst());
    }
    void saveFile(const QString &suggested, QWidget *, Picked picked) override
    {
        suggestedNames.append(suggested);
        if (!cancelSave)
            picked(savePath);
    }

    QStringList openPaths;
    QString savePath;
    bool cancelSave = false;
    QStringList suggestedNames;
};

// The client over a loopback fake service, signed in to one firm, with files to pick.
struct ImportBackend
{
    ImportBackend()
    {
        const QJsonObject payload {{QStringLiteral("firmId"), QStringLiteral("F")}};
        const QByteArray middle =
            QJsonDocument(payload)
                .toJson(QJsonDocument::Compact)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        secure.values.insert(TokenStore::key(),
                             QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(middle)
                                 + QStringLiteral(".c2ln"));
        dialogs.savePath = dir.filePath(QStringLiteral("saved.csv"));
    }

    // Writes a file to pick next.
    void prepare(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        dialogs.openPaths.append(path);
    }

    QTemporaryDir dir;
    FakeService service;
    MemorySecureStore secure;
    MemoryPrefsStore prefs;
    TokenStore tokens {secure};
    ResponseCache cache {prefs};
    SyncQueue queue {prefs};
    ApiClient api {tokens, cache, queue, service.base(), ApiClient::Timeouts {}};
    ChangeBus bus;
    ScriptedFileDialogs dialogs;
};

} // namespace orvane::test

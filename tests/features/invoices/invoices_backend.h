#pragma once

#include "core/api_client.h"
#include "core/change_bus.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "data/repositories/invoices_repository.h"
#include "shared/file_dialogs.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

class NoFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// The document requests over a loopback fake service, signed in to firm "A".
struct InvoicesBackend
{
    InvoicesBackend()
    {
        const QByteArray middle =
            QJsonDocument(QJsonObject {{QStringLiteral("firmId"), QStringLiteral("A")}})
                .toJson(QJsonDocument::Compact)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        secure.values.insert(TokenStore::key(),
                             QString(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(middle)
                                     + QStringLiteral(".c2ln")));
    }

    // A listed document; `extra` keys are added over the plain ones.
    static QJsonObject doc(const QString &id, const QString &number, const QString &party, double total,
                           QJsonObject extra = {})
    {
        QJsonObject out {{QStringLiteral("id"), id},
                         {QStringLiteral("type"), QStringLiteral("sale")},
                         {QStringLiteral("number"), number},
                         {QStringLiteral("invoiceDate"), QStringLiteral("2026-05-04")},
                         {QStringLiteral("partyId"), QString(QStringLiteral("p-") + id)},
                         {QStringLiteral("partyName"), party},
                         {QStringLiteral("total"), total},
                         {QStringLiteral("received"), 0},
                         {QStringLiteral("balance"), total},
                         {QStringLiteral("isCash"), false},
                         {QStringLiteral("paymentMode"), QStringLiteral("cash")}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }

    FakeService service;
    MemorySecureStore secure;
    MemoryPrefsStore prefs;
    TokenStore tokens {secure};
    ResponseCache cache {prefs};
    SyncQueue queue {prefs};
    ApiClient api {tokens, cache, queue, service.base(), ApiClient::Timeouts {}};
    ChangeBus bus;
    InvoicesRepository invoices {api, bus};
    NoFileDialogs dialogs;
};

} // namespace orvane::test

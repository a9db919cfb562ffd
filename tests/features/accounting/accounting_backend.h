#pragma once

#include "core/api_client.h"
#include "core/change_bus.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "shared/file_dialogs.h"
#include "support/fake_service.h"
#include "support/memory_prefs_store.h"
#include "support/memory_secure_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

class NoFileDialogs : public FileDialogs
{
public:
    void openFile(const QStringList &, QWidget *, Picked) override { }
    void saveFile(const QString &, QWidget *, Picked) override { }
};

// The accounting and cash-and-bank requests over a loopback fake service, signed in to firm "A", with one
// bank account ("HDFC", id "b1") and one ledger account ("Capital", equity, id "l1") unless a test says
// otherwise.
struct AccountingBackend
{
    AccountingBackend()
    {
        const QJsonObject payload {{QStringLiteral("firmId"), QStringLiteral("A")}};
        const QByteArray middle =
            QJsonDocument(payload)
                .toJson(QJsonDocument::Compact)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        secure.values.insert(TokenStore::key(),
                             QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(middle)
                                 + QStringLiteral(".c2ln"));
        service.on("GET", QStringLiteral("/bank-accounts"),
                   FakeAnswer::json(QJsonArray {
                       QJsonObject {{QStringLiteral("id"), QStringLiteral("b1")},
                                    {QStringLiteral("name"), QStringLiteral("HDFC")},
                                    {QStringLiteral("openingBalance"), 0},
                                    {QStringLiteral("balance"), 0},
                                    {QStringLiteral("openingDate"), QStringLiteral("2026-04-01")}}}));
        service.on("GET", QStringLiteral("/ledger-accounts"),
                   FakeAnswer::json(QJsonArray {
                       ledger(QStringLiteral("l1"), QStringLiteral("Capital"), QStringLiteral("equity"))}));
        service.on("GET", QStringLiteral("/journals/next-number"),
                   FakeAnswer::json(QJsonObject {{QStringLiteral("number"), QStringLiteral("7")}}));
    }

    static QJsonObject ledger(const QString &id, const QString &name, const QString &type, double balance = 0)
    {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("name"), name},
                {QStringLiteral("type"), type},
                {QStringLiteral("balance"), balance}};
    }

    FakeService service;
    MemorySecureStore secure;
    MemoryPrefsStore prefs;
    TokenStore tokens {secure};
    ResponseCache cache {prefs};
    SyncQueue queue {prefs};
    ApiClient api {tokens, cache, queue, service.base(), ApiClient::Timeouts {}};
    ChangeBus bus;
    AccountingRepository accounting {api, bus};
    CashBankRepository cashBank {api, bus};
    NoFileDialogs dialogs;
};

} // namespace orvane::test

#pragma once

#include "http_types.h"

#include <QAbstractHttpServer>

#include <memory>

namespace orvane::devserver {

class AccountRoutes;
class BackupRoutes;
class Collections;
class DashboardRoutes;
class PlatformRoutes;
class SearchRoutes;
class StockRoutes;
class Store;
class TokenSigner;

// The service's HTTP front: takes every request under "/api/v1", checks the access token, sends the request
// to the routes that own its path and writes the JSON answer, or the error body {"error": {"message",
// "code"}}. Writes run in one database transaction each; a POST with an "Idempotency-Key" that already
// succeeded is answered with its first answer.
class ApiServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit ApiServer(Store &store, QObject *parent = nullptr);
    ~ApiServer() override;

    // Answers one request; `authorization` is the "Authorization" header as sent (may be empty).
    Reply handle(const Request &request, const QString &authorization);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Reply answer(const QHttpServerRequest &httpRequest);
    Reply dispatch(const Request &request, const QString &authorization);
    Reply route(const Request &request, const Caller &caller);
    Caller authenticate(const QString &authorization);

    Store &m_store;
    std::unique_ptr<TokenSigner> m_signer;
    std::unique_ptr<AccountRoutes> m_accounts;
    std::unique_ptr<BackupRoutes> m_backups;
    std::unique_ptr<PlatformRoutes> m_platform;
    std::unique_ptr<Collections> m_collections;
    std::unique_ptr<SearchRoutes> m_search;
    std::unique_ptr<DashboardRoutes> m_dashboard;
    std::unique_ptr<StockRoutes> m_stock;
};

} // namespace orvane::devserver

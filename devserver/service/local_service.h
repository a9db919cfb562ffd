#pragma once

#include "http/service_limits.h"
#include "samples/seed.h"

#include <QString>

#include <memory>

namespace orvane::devserver {

class ApiServer;
class Store;

// The whole service in this process: the database, the seeding and the HTTP front on 127.0.0.1. Tests start
// it on a free port, stop it to play a lost connection, and start it again on the same port and database.
class LocalService
{
public:
    explicit LocalService(QString databasePath, SeedOptions options = {}, ServiceLimits limits = {});
    ~LocalService();
    LocalService(const LocalService &) = delete;
    LocalService &operator=(const LocalService &) = delete;

    // The folder beside `databasePath` that large request bodies are kept in while they arrive, unless the
    // limits name another: "<database>-bodies".
    static QString bodiesFolderOf(const QString &databasePath);
    // The same for the backups kept on the server: "<database>-backups".
    static QString keptBackupsFolderOf(const QString &databasePath);

    // Opens the database, seeds what is missing and listens; `port` 0 takes a free one, and a restart after
    // stop() takes the port used before. Returns the port; throws std::runtime_error when it cannot listen.
    quint16 start(quint16 port = 0);
    void stop();
    bool isRunning() const { return m_server != nullptr; }

    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>/api/v1"
    // What the first start() seeded or set (passwords only when generated or given).
    const SeedReport &seedReport() const { return m_report; }
    // Password jobs (checks and hashes) the running service did on its worker threads.
    qint64 passwordJobs() const;

private:
    QString m_databasePath;
    SeedOptions m_options;
    ServiceLimits m_limits;
    bool m_bodiesBesideDatabase = false; // in bodiesFolderOf(m_databasePath), emptied at each start
    SeedReport m_report;
    bool m_seeded = false;
    quint16 m_port = 0;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<ApiServer> m_server;
};

} // namespace orvane::devserver

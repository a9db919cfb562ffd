#include "service/local_service.h"

#include "books/record_links.h"
#include "routes/backup_routes.h"
#include "routes/utilities_routes.h"
#include "service/api_server.h"
#include "store/own_files.h"
#include "store/store.h"
#include "store/tally_tables.h"

#include <QDebug>
#include <QDir>
#include <QHostAddress>

#include <stdexcept>

namespace orvane::devserver {

LocalService::LocalService(QString databasePath, SeedOptions options, ServiceLimits limits)
    : m_databasePath(std::move(databasePath))
    , m_options(std::move(options))
    , m_limits(limits)
    , m_bodiesBesideDatabase(limits.connections.spoolDirectory.isEmpty())
{
    if (m_bodiesBesideDatabase)
        m_limits.connections.spoolDirectory = QDir(bodiesFolderOf(m_databasePath)).absolutePath();
    if (m_limits.keptBackupDirectory.isEmpty())
        m_limits.keptBackupDirectory = QDir(keptBackupsFolderOf(m_databasePath)).absolutePath();
}

LocalService::~LocalService()
{
    stop();
}

QString LocalService::bodiesFolderOf(const QString &databasePath)
{
    return databasePath + QStringLiteral("-bodies");
}

QString LocalService::keptBackupsFolderOf(const QString &databasePath)
{
    return databasePath + QStringLiteral("-backups");
}

quint16 LocalService::start(quint16 port)
{
    stop();
    // Large bodies are kept on the database's own disk, not in the system's temporary folder (often held in
    // memory); what a stop left there belongs to requests that are gone.
    if (m_bodiesBesideDatabase) {
        QDir bodies(m_limits.connections.spoolDirectory);
        if (!makeOwnFolder(bodies.path()))
            throw std::runtime_error("Cannot make the folder " + bodies.path().toStdString());
        for (const QString &left :
             bodies.entryList({QStringLiteral("orvane-body-*")}, QDir::Files | QDir::Hidden | QDir::System))
            bodies.remove(left);
    }
    m_store = std::make_unique<Store>(m_databasePath);
    UtilitiesRoutes::finishCutItemChanges(*m_store);
    // Links that earlier versions' deletes left naming nothing, where they move no figures: cleared once,
    // so that the company's backups restore.
    if (const int tidied = tidyDeadLinks(*m_store); tidied > 0)
        qInfo().noquote() << "Cleared links naming deleted records in" << tidied << "records.";
    TallyTables tally(*m_store);
    tally.create();
    tally.forgetOriginsOfGoneLinks();
    BackupRoutes::tidyKeptFiles(*m_store, m_limits.keptBackupDirectory);
    if (!m_seeded) {
        m_report = seedService(*m_store, m_options);
        m_seeded = true;
    }
    m_server = std::make_unique<ApiServer>(*m_store, m_limits);
    m_server->startReaders(m_databasePath);
    const quint16 wanted = port != 0 ? port : m_port;
    const quint16 actual = m_server->listen(QHostAddress::LocalHost, wanted);
    if (actual == 0) {
        stop();
        throw std::runtime_error("Cannot listen on 127.0.0.1:" + std::to_string(wanted));
    }
    m_port = actual;
    // What a stop cut short goes beside the requests, a share at a time: a large restore cut short would keep
    // the service from listening for minutes.
    m_server->takeAwayCutWork();
    return actual;
}

void LocalService::stop()
{
    m_server.reset();
    m_store.reset();
}

qint64 LocalService::passwordJobs() const
{
    return m_server ? m_server->passwordJobs() : 0;
}

QString LocalService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_port);
}

} // namespace orvane::devserver

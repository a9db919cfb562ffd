#pragma once

#include "long_work.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvane::devserver {

class Store;

// A firm's whole backup ("/backup"), restoring one as a new company ("/firms/restore"), the backups kept
// on the server ("/backups": by hand, or daily or weekly by the firm's settings, the latest `autoBackupKeep`
// automatic ones kept) and the Drive link's status ("/backups/drive").
class BackupRoutes
{
public:
    // `partRead` is called once the whole backup has read its first table.
    explicit BackupRoutes(Store &store, QString driveClientId = {}, std::function<void()> partRead = {});

    std::optional<Reply> route(const Request &request, const Caller &caller);
    // Restoring a backup as a new company, a share of its records at a time (refusals that need no record
    // are thrown at once).
    Steps restoreSteps(const Request &request, const Caller &caller);
    // Takes away what a restore cut short (by a stop of the service) had stored; run on start.
    static void finishCutRestore(Store &store);
    // Whether `caller` may restore a backup (as a company of their own).
    static bool mayRestore(const Caller &caller);

private:
    struct Restore;
    // Checks, then stores, the next share of a restore's records; the answer once all are stored.
    std::optional<Reply> restoreShare(Restore &work);
    Reply backup(const Caller &caller);
    Reply restore(const Request &request, const Caller &caller);
    std::optional<Reply> drive(const Request &request, const Caller &caller);
    QJsonObject backupOf(const QString &firmId);
    QJsonObject tablesOf(const QString &firmId);
    // The kept backups, newest first, without their content.
    QJsonArray keptBackups(const QString &firmId);
    void keepBackup(const QString &firmId, const QString &kind);
    // Makes the automatic backup that is due, then drops automatic ones beyond the number kept.
    void runSchedule(const QString &firmId);

    Store &m_store;
    QString m_driveClientId;
    std::function<void()> m_partRead;
};

} // namespace orvane::devserver

#pragma once

#include "http/long_work.h"
#include "routes/backup_restore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::devserver {

class Store;

// A firm's whole backup ("/backup"), restoring one as a new company ("/firms/restore", by BackupRestore),
// the backups kept on the server ("/backups": by hand, or daily or weekly by the firm's settings, the latest
// `autoBackupKeep` automatic ones kept) and the Drive link's status ("/backups/drive").
class BackupRoutes
{
public:
    // `partRead` is called once the whole backup has read its first table. `keptFolder` holds the kept
    // backups' content, a file each; empty keeps it in the database.
    explicit BackupRoutes(Store &store, QString driveClientId = {}, std::function<void()> partRead = {},
                          QString keptFolder = {});

    // GET /backup: the firm's whole backup, to its administrators.
    Reply backup(const Request &request, const Caller &caller);
    // The kept backups, to the firm's administrators: GET /backups (which keeps the automatic one when it is
    // due), POST /backups (one by hand), GET and DELETE /backups/<id>.
    Reply listKept(const Request &request, const Caller &caller);
    Reply keepByHand(const Request &request, const Caller &caller);
    Reply downloadKept(const Request &request, const Caller &caller);
    Reply deleteKept(const Request &request, const Caller &caller);
    // The Drive link: GET /backups/drive/status and /backups/drive/auth-url, DELETE /backups/drive.
    Reply driveStatus(const Request &request, const Caller &caller);
    Reply driveAuthUrl(const Request &request, const Caller &caller);
    Reply disconnectDrive(const Request &request, const Caller &caller);
    // Restoring a backup as a new company, a share of its records at a time (BackupRestore::steps).
    Steps restoreSteps(const Request &request, const Caller &caller)
    {
        return m_restore.steps(request, caller);
    }
    // Makes the folder of kept backups, and takes away from it what is no kept backup's: backups read for a
    // request that a stop cut short, and those whose listing went; run on start. Throws std::runtime_error
    // when the folder cannot be made.
    static void tidyKeptFiles(Store &store, const QString &keptFolder);
    // Takes the kept backups' files of a company being deleted away once its deletion is committed.
    void dropKeptOf(const QString &firmId);
    // The content of the backup a request to the kept backups would keep (one made by hand, or the automatic
    // one a listing finds due), read from one snapshot, in a read of its own, before the request is handled;
    // none when it keeps none.
    std::shared_ptr<const ReadBackup> readBeforeKeeping(const Request &request, const Caller &caller);

private:
    // Refuses all but the firm's administrators.
    static void requireKeeper(const Caller &caller);
    // The kept backup the request names (its second segment); 404 when the firm has none of that id.
    QJsonObject keptRecord(const Request &request, const Caller &caller);
    // The firm's whole backup as it goes out, read in the transaction under way.
    QByteArray contentOf(const QString &firmId);
    // The kept backups, newest first, without their content.
    QJsonArray keptBackups(const QString &firmId);
    // A kept backup's file name and content.
    Reply keptBackup(const QString &firmId, const QJsonObject &kept);
    // Keeps a backup of the firm: `read`, the content read before, or what this connection reads now.
    void keepBackup(const QString &firmId, const QString &kind,
                    const std::shared_ptr<const ReadBackup> &read);
    // Drops a kept backup, its listing and its content (the file once that is committed).
    void dropKept(const QString &firmId, const QString &id);
    // Writes the content to a new file of its own in the folder of kept backups, through to the disk; its
    // name, or empty when it cannot be written.
    QString writtenPart(const QByteArray &content) const;
    // Drops the oldest backups made by hand beyond the number kept; their file names, oldest first, and the
    // id of the newest one.
    std::pair<QStringList, QString> dropOldestManual(const QString &firmId);
    // The file of a kept backup's content, where the service keeps them in files.
    QString keptFile(const QString &id) const;
    // The automatic backups kept, newest first.
    QList<QJsonObject> automaticBackups(const QString &firmId);
    // The schedule of automatic backups as it stands: how many are kept, the automatic backups newest first,
    // the last run noted (as noted, or the newest backup's time) and whether a run is due now. None while the
    // firm has it off.
    struct Schedule
    {
        qint64 keep = 7;
        QList<QJsonObject> automatic;
        std::optional<QJsonObject> run;
        QString lastRun;
        bool due = false;
    };
    std::optional<Schedule> scheduleOf(const QString &firmId);
    // Makes the automatic backup that is due (of `read` when given), then drops automatic ones beyond the
    // number kept.
    void runSchedule(const QString &firmId, const std::shared_ptr<const ReadBackup> &read);

    Store &m_store;
    QString m_driveClientId;
    std::function<void()> m_partRead;
    QString m_keptFolder;
    BackupRestore m_restore;
};

} // namespace orvane::devserver

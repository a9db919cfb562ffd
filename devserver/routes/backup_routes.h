#pragma once

#include "http/long_work.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::devserver {

class Store;

// A firm's whole backup ("/backup"), restoring one as a new company ("/firms/restore"), the backups kept
// on the server ("/backups": by hand, or daily or weekly by the firm's settings, the latest `autoBackupKeep`
// automatic ones kept) and the Drive link's status ("/backups/drive").
class BackupRoutes
{
public:
    // `partRead` is called once the whole backup has read its first table. `keptFolder` holds the kept
    // backups' content, a file each; empty keeps it in the database.
    explicit BackupRoutes(Store &store, QString driveClientId = {}, std::function<void()> partRead = {},
                          QString keptFolder = {});

    std::optional<Reply> route(const Request &request, const Caller &caller);
    // Restoring a backup as a new company, a share of its records at a time (refusals that need no record
    // are thrown at once).
    Steps restoreSteps(const Request &request, const Caller &caller);
    // What restores cut short (by a stop of the service) had stored, to be taken away after the start: each
    // restore's records, then its mark.
    static std::vector<CutWork> cutRestores(Store &store);
    // The mark of a restore under way, in the store's notes: the records of `firmId`, which no firm lists,
    // go on the next start unless the mark is removed first. A company's deletion marks its records so too.
    static QString restoringKey(const QString &firmId);
    // Makes the folder of kept backups, and takes away from it what is no kept backup's: backups read for a
    // request that a stop cut short, and those whose listing went; run on start. Throws std::runtime_error
    // when the folder cannot be made.
    static void tidyKeptFiles(Store &store, const QString &keptFolder);
    // Takes the kept backups' files of a company being deleted away once its deletion is committed.
    void dropKeptOf(const QString &firmId);
    // Whether `caller` may restore a backup (as a company of their own).
    static bool mayRestore(const Caller &caller);
    // The content of the backup a request to the kept backups would keep (one made by hand, or the automatic
    // one a listing finds due), read from one snapshot, in a read of its own, before the request is handled;
    // none when it keeps none.
    std::shared_ptr<const ReadBackup> readBeforeKeeping(const Request &request, const Caller &caller);

private:
    struct Restore;
    // Checks, then stores, then checks against the stored ones the next share of a restore's records; the
    // answer once all are done.
    std::optional<Reply> restoreShare(Restore &work);
    // Moves the restore on to its next table, or phase; false once all are done.
    bool nextTable(Restore &work);
    // Lists the restored company under its owner.
    Reply finishRestore(Restore &work);
    // Refuses an expense whose tax or total is not what its stored lines come to.
    static void checkExpenseFigures(const QJsonObject &expense);
    // Refuses a restored journal entry that a save would refuse.
    static void checkJournal(Restore &work, const QJsonObject &entry);
    // Whether the records of `collection` are checked once all are stored, against the restored company:
    // for their links, and for their figures.
    static bool checkedWhenStored(const QString &collection);
    static bool figuresCheckedWhenStored(const QString &collection);
    // Refuses a stored record of a restore whose link that moves figures names a record the company lacks, or
    // whose figures are not what its lines come to; drops (and lists) a link that moves none and names
    // nothing.
    void checkAsSaved(Restore &work, const QString &collection, const QJsonObject &record);
    // Runs `check` on the restore's record at hand; its refusal becomes the restore's, naming the record.
    static void refuseAsRecord(const Restore &work, const QString &collection,
                               const std::function<void()> &check);
    Reply backup(const Caller &caller);
    Reply restore(const Request &request, const Caller &caller);
    std::optional<Reply> drive(const Request &request, const Caller &caller);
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
};

} // namespace orvane::devserver

#pragma once

#include "http/long_work.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvane::devserver {

class Store;

// Restoring a firm's whole backup as a new company ("/firms/restore"), read in place from the text as sent
// (SentBackup), in three phases: every record is checked as a write of it would be before anything is stored;
// then the records are stored; then what needs the company's other records (what a record names, a
// document's figures) is checked against the stored ones, a refusal taking the whole company away. The
// company and its owner come last.
class BackupRestore
{
public:
    explicit BackupRestore(Store &store);

    // The head of a backup: its "format" and "version", which a restore requires.
    static QString format();
    static int version();
    // The tables of a backup, in the order it holds them and a restore stores them.
    static QStringList tables();

    // Restoring a backup as a new company, a share of its records at a time (refusals that need no record
    // are thrown at once).
    Steps steps(const Request &request, const Caller &caller);
    // What restores cut short (by a stop of the service) had stored, to be taken away after the start: each
    // restore's records, then its mark.
    static std::vector<CutWork> cutRestores(Store &store);
    // The mark of a restore under way, in the store's notes: the records of `firmId`, which no firm lists,
    // go on the next start unless the mark is removed first. A company's deletion marks its records so too.
    static QString restoringKey(const QString &firmId);
    // Whether `caller` may restore a backup (as a company of their own).
    static bool mayRestore(const Caller &caller);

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

    Store &m_store;
};

} // namespace orvane::devserver

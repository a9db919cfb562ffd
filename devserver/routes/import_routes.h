#pragma once

#include "http/long_work.h"
#include "store/store.h"

#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvane::devserver {

class Collections;
class ImportProgress;

// Bulk imports ("/parties/import", "/items/import"): every valid record is created as its own POST would
// create it; a record refused (a name already taken, a field the collection refuses) is left out and answered
// in {created, errors: [{row, name, message}]}, row counting from 1 in the list sent. An import is long work,
// committed a part at a time, and its records are usable as each part commits; the records each part stored
// are noted with it, so that an import that fails or is cut short by a stop of the service is taken away (at
// once, or on the next start). Taking it away leaves what others did with its records meanwhile: a record
// edited since, or named by a record that stays, stays too, and the failed import's answer lists them
// ("kept": [{collection, id, name}]). "GET /imports/progress" tells the firm's import under way
// ({running, done, total}).
class ImportRoutes
{
public:
    ImportRoutes(Store &store, Collections &collections, std::shared_ptr<ImportProgress> progress);

    // GET /imports/progress: the firm's import under way.
    Reply progress(const Request &request, const Caller &caller);
    // The import of `collection` ("parties" or "items"), a share of the records at a time.
    Steps importSteps(const Request &request, const Caller &caller, const QString &collection);
    // What imports cut short (by a stop of the service) had stored, to be taken away after the start as a
    // failed import's records are.
    static std::vector<CutWork> cutImports(Store &store);

    // Taking away what the import `work` stored, a share at a time from the record written last, so that
    // other writes go between the shares: its records go but those in use (Store::recordsInRun), which stay
    // and are listed. The notes of the records stored shrink with each share in the same transaction, and
    // those it kept are noted with it, so that taking away cut short goes on from there on the next start and
    // still keeps what the records kept before the stop name of the import. A record written later names one
    // written earlier, so what a share takes away is never named by what a later share keeps.
    class TakeBack
    {
    public:
        TakeBack(Store &store, QString work);
        // Takes away the next share in the caller's transaction; true once all is taken away.
        bool share();
        // What was kept: [{collection, id, name}].
        const QJsonArray &kept() const { return m_kept; }

    private:
        Store &m_store;
        QString m_work;
        QList<Store::WorkRun> m_runs; // by their last seq, the last written at the back
        QJsonArray m_kept;
        QSet<qint64> m_keptSeqs; // the records of `m_kept`
    };

private:
    struct Import;
    // Creates the next share of an import's records; the answer once all are done.
    std::optional<Reply> importShare(Import &work);
    // The id of the category of that name, made when the firm has none.
    QString categoryId(const Request &request, const Caller &caller, const QString &name);
    Store &m_store;
    Collections &m_collections;
    std::shared_ptr<ImportProgress> m_progress;
};

} // namespace orvane::devserver

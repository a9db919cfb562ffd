#pragma once

#include "long_work.h"

#include <QJsonArray>

#include <memory>
#include <optional>

namespace orvane::devserver {

class Collections;
class ImportProgress;
class Store;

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

    std::optional<Reply> route(const Request &request, const Caller &caller);
    // The import of `collection` ("parties" or "items"), a share of the records at a time.
    Steps importSteps(const Request &request, const Caller &caller, const QString &collection);
    // Takes away what imports cut short (by a stop of the service) had stored; run on start.
    static void finishCutImports(Store &store);

private:
    struct Import;
    // Creates the next share of an import's records; the answer once all are done.
    std::optional<Reply> importShare(Import &work);
    Reply import(const Request &request, const Caller &caller, const QString &collection);
    // The id of the category of that name, made when the firm has none.
    QString categoryId(const Request &request, const Caller &caller, const QString &name);
    // Takes away the records the import `work` stored, and its notes of them, but those edited since or
    // named by a record that stays; returns these.
    static QJsonArray takeAway(Store &store, const QString &work);

    Store &m_store;
    Collections &m_collections;
    std::shared_ptr<ImportProgress> m_progress;
};

} // namespace orvane::devserver

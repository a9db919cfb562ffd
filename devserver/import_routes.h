#pragma once

#include "long_work.h"

#include <optional>

namespace orvane::devserver {

class Collections;
class Store;

// Bulk imports ("/parties/import", "/items/import"): every valid record is created as its own POST would
// create it, all in the request's one transaction; a record refused (a name already taken, a field the
// collection refuses) is left out and answered in {created, errors: [{row, name, message}]}, row counting
// from 1 in the list sent.
class ImportRoutes
{
public:
    ImportRoutes(Store &store, Collections &collections);

    std::optional<Reply> route(const Request &request, const Caller &caller);
    // The import of `collection` ("parties" or "items"), a share of the records at a time.
    Steps importSteps(const Request &request, const Caller &caller, const QString &collection);

private:
    Reply import(const Request &request, const Caller &caller, const QString &collection);
    // The id of the category of that name, made when the firm has none.
    QString categoryId(const Request &request, const Caller &caller, const QString &name);

    Store &m_store;
    Collections &m_collections;
};

} // namespace orvane::devserver

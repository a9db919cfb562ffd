#pragma once

#include "http/http_types.h"

namespace orvane::devserver {

class Store;

// Stock adjustments of a product ("/items/{id}/adjust") and its stock history ("/items/{id}/movements"): the
// opening stock and every adjustment, each adjustment moving the item's stock quantity at once.
class StockRoutes
{
public:
    explicit StockRoutes(Store &store);

    // "POST /items/{id}/adjust": adds to or takes from a product's stock.
    Reply adjust(const Request &request, const Caller &caller);
    // "GET /items/{id}/movements": the item's stock history, newest first.
    Reply movements(const Request &request, const Caller &caller);

private:
    // The item the path names; refuses (404) one the firm does not have.
    QJsonObject itemOf(const Request &request, const Caller &caller);

    Store &m_store;
};

} // namespace orvane::devserver

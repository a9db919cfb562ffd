#pragma once

#include "http/http_types.h"

#include <optional>

namespace orvane::devserver {

class Store;

// Stock adjustments of a product ("/items/{id}/adjust") and its stock history ("/items/{id}/movements"): the
// opening stock and every adjustment, each adjustment moving the item's stock quantity at once.
class StockRoutes
{
public:
    explicit StockRoutes(Store &store);

    std::optional<Reply> route(const Request &request, const Caller &caller);

private:
    Reply adjust(const Request &request, const Caller &caller, QJsonObject item);
    Reply movements(const Caller &caller, const QJsonObject &item);

    Store &m_store;
};

} // namespace orvane::devserver

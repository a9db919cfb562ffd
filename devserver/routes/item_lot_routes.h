#pragma once

#include "http/http_types.h"

#include <optional>

namespace orvane::devserver {

class Store;

// The batches ("/items/{id}/batches", optionally of one godown) and the serial numbers in stock
// ("/items/{id}/serials", those not sold) of an item, from the service's batch and serial tables.
class ItemLotRoutes
{
public:
    explicit ItemLotRoutes(Store &store);

    std::optional<Reply> route(const Request &request, const Caller &caller);

private:
    Store &m_store;
};

} // namespace orvane::devserver

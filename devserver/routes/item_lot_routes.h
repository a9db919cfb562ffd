#pragma once

#include "http/http_types.h"

namespace orvane::devserver {

class Store;

// The batches ("/items/{id}/batches", optionally of one godown) and the serial numbers in stock
// ("/items/{id}/serials", those not sold) of an item, from the service's batch and serial tables.
class ItemLotRoutes
{
public:
    explicit ItemLotRoutes(Store &store);

    // "GET /items/{id}/batches": the item's batches, of one store when the query names "godownId".
    Reply batches(const Request &request, const Caller &caller);
    // "GET /items/{id}/serials": the serial numbers of the item not sold.
    Reply serials(const Request &request, const Caller &caller);

private:
    Reply lots(const Request &request, const Caller &caller, bool batches);

    Store &m_store;
};

} // namespace orvane::devserver

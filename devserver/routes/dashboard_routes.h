#pragma once

#include "http/http_types.h"

#include <optional>

namespace orvane::devserver {

class Store;

// The dashboard's figures for a period ("/dashboard?from&to"), worked out from the stored records: sales of
// the period per day, open balances of sale and purchase documents with the parties' opening balances, bank
// balances and items at or below their minimum stock. Payments are not yet set against documents here, so a
// document's open balance is what was not received with it.
class DashboardRoutes
{
public:
    explicit DashboardRoutes(Store &store);

    // GET /dashboard?from&to
    Reply figures(const Request &request, const Caller &caller);

private:
    Store &m_store;
};

} // namespace orvane::devserver

#pragma once

#include "http_types.h"

#include <optional>

namespace orvane::devserver {

class Store;

// The server-defined reports: the catalogue ("/reports") and one report computed from the stored records
// ("/reports/{id}" with "from", "to", "partyId", "bankAccountId" and "itemId" as each report takes them).
// The catalogue uses every parameter word; one report has subtotal rows and one a date column.
class ReportRoutes
{
public:
    explicit ReportRoutes(Store &store);

    std::optional<Reply> route(const Request &request, const Caller &caller);

private:
    QJsonObject run(const QString &id, const Request &request, const Caller &caller);

    Store &m_store;
};

} // namespace orvane::devserver

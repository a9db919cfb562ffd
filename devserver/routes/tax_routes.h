#pragma once

#include "http/http_types.h"

#include <optional>

namespace orvane::devserver {

class Store;

// The tax statement answers beside the challans collection: the code tables ("/tax-statements/codes"), one
// quarter's statement ("/tax-statements/statement?form&taxYear&quarter": problems while deductor details
// are missing, an ASCII file once nothing is) and the annual GST return ("/tax-statements/gstr9?year").
class TaxRoutes
{
public:
    explicit TaxRoutes(Store &store);

    // GET "/tax-statements/codes", "/tax-statements/statement" and "/tax-statements/gstr9"; refused to a
    // salesman.
    Reply codes(const Request &request, const Caller &caller);
    Reply statement(const Request &request, const Caller &caller);
    Reply gstr9(const Request &request, const Caller &caller);

private:
    QJsonObject statementOf(const Request &request, const Caller &caller);

    Store &m_store;
};

} // namespace orvane::devserver

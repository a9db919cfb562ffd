#pragma once

#include "http/http_types.h"

#include <optional>

namespace orvane::devserver {

class Store;

// Quick search ("/search?q="): the firm's parties, items, documents, payments and expenses whose name,
// number, phone, code or party name contains the text, in that grouping, as much as the caller may see.
class SearchRoutes
{
public:
    explicit SearchRoutes(Store &store);

    // GET /search?q=
    Reply search(const Request &request, const Caller &caller);

private:
    Store &m_store;
};

} // namespace orvane::devserver

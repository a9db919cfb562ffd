#pragma once

#include "http_types.h"

#include <optional>

namespace orvane::devserver {

class Store;

// A firm's whole backup ("/backup") and restoring one as a new company ("/firms/restore").
class BackupRoutes
{
public:
    explicit BackupRoutes(Store &store);

    std::optional<Reply> route(const Request &request, const Caller &caller);

private:
    Reply backup(const Caller &caller);
    Reply restore(const Request &request, const Caller &caller);

    Store &m_store;
};

} // namespace orvane::devserver

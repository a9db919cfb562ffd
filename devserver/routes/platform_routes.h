#pragma once

#include "http/http_types.h"

#include <optional>

namespace orvane::devserver {

class Store;

// The master administrator's console: the businesses on the service, signing one up, the logins of a
// business and the audit log. The caller is the master administrator (checked before these run).
class PlatformRoutes
{
public:
    explicit PlatformRoutes(Store &store);

    // "/platform/tenants" (GET, POST) and "/platform/audit".
    Reply tenants(const Request &request, const Caller &);
    Reply createTenant(const Request &request, const Caller &caller);
    Reply audit(const Request &request, const Caller &);
    // "/platform/tenants/<firm>/users" and "/owner", "/platform/tenants/<firm>/users/<user>" (PATCH) and its
    // "/reset-password".
    Reply tenantUsers(const Request &request, const Caller &);
    Reply setOwner(const Request &request, const Caller &caller);
    Reply setDisabled(const Request &request, const Caller &caller);
    Reply resetPassword(const Request &request, const Caller &caller);

private:
    Reply usersOf(const QString &firmId);

    QJsonObject tenantJson(const QJsonObject &firm);
    QString firmName(const QString &firmId); // 404 when there is no such firm

    Store &m_store;
};

} // namespace orvane::devserver

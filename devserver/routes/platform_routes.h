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

    std::optional<Reply> route(const Request &request, const Caller &caller);

private:
    Reply tenants(const Request &request);
    Reply createTenant(const Request &request, const Caller &caller);
    Reply tenantUsers(const QString &firmId);
    Reply setOwner(const Request &request, const Caller &caller, const QString &firmId);
    Reply setDisabled(const Request &request, const Caller &caller, const QString &firmId,
                      const QString &userId);
    Reply resetPassword(const Request &request, const Caller &caller, const QString &firmId,
                        const QString &userId);
    Reply audit(const Request &request);

    QJsonObject tenantJson(const QJsonObject &firm);
    QString firmName(const QString &firmId); // 404 when there is no such firm

    Store &m_store;
};

} // namespace orvane::devserver

#pragma once

#include "data/models/tenant.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;

// The master administrator's console: the businesses on the service, their logins and the audit log.
// Announces nothing.
class PlatformRepository
{
public:
    explicit PlatformRepository(ApiClient &api);

    // `q` is trimmed and sent only when something is left.
    QCoro::Task<QList<Tenant>> tenants(std::optional<QString> q = std::nullopt);
    QCoro::Task<Tenant> create(QJsonObject body);
    QCoro::Task<QList<TenantUser>> users(QString businessId);
    // These two answer the business's logins after the change.
    QCoro::Task<QList<TenantUser>> setOwner(QString businessId, QString userId);
    QCoro::Task<QList<TenantUser>> setDisabled(QString businessId, QString userId, bool disabled);
    // The login's new password, to be shown once.
    QCoro::Task<QString> resetPassword(QString businessId, QString userId);
    // At most 500 events of one business, or of all businesses when none.
    QCoro::Task<QList<AuditEntry>> audit(std::optional<QString> businessId);

private:
    ApiClient *m_api;
};

} // namespace orvane

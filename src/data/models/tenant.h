#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// One business on the service, as the master administrator's list shows it.
struct Tenant
{
    QString id; // the business's firm id
    QString name;
    qint64 members = 0; // number of logins
    std::optional<QString> ownerEmail;
    qint64 sales30d = 0; // sale bills in the last 30 days

    static Tenant fromJson(const QJsonObject &json);

    bool operator==(const Tenant &) const = default;
};

// One login of a business, as the master administrator manages it.
struct TenantUser
{
    QString id;
    QString email;
    QString fullName;
    QString role;
    bool disabled = false; // the login may not sign in

    static TenantUser fromJson(const QJsonObject &json);

    bool operator==(const TenantUser &) const = default;
};

// One event of the service's audit log. Two entries with the same id are equal whatever else they hold.
struct AuditEntry
{
    QString id; // a numeric id becomes its decimal text
    QDateTime at; // local time
    QString actor;
    QString action; // event code, such as "master.login"
    std::optional<QString> firmName;
    std::optional<QString> target;
    QJsonObject details;

    static AuditEntry fromJson(const QJsonObject &json);

    bool operator==(const AuditEntry &other) const { return id == other.id; }
};

} // namespace orvane

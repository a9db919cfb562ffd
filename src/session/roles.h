#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace orvane {

// The display names of the four roles a login can hold in a company: "owner", "admin", "accountant",
// "salesman", in this order.
const QList<QPair<QString, QString>> &roleLabels();

// A role an owner or admin can hand out, with its display name and what it allows.
struct RoleDescription
{
    QString role;
    QString label;
    QString description;
};

// "admin", "accountant" and "salesman": the roles a login can be given, in the order they are offered.
// "owner" is never offered: a company has one owner, changed only by the master administrator.
const QList<RoleDescription> &roleDescriptions();

// The display name of a role, or none for a role the table does not know.
std::optional<QString> knownRoleLabel(const QString &role);

// The display name of a role; a role the table does not know is shown as its raw text.
QString roleDisplayName(const QString &role);

// Whether a login with this role may manage the company's logins (owners and admins).
bool roleManagesUsers(const QString &role);

} // namespace orvane

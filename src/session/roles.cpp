/*
 * Holds the fixed role tables and answers questions about a role from its key. Keys are compared
 * exactly, with case, so "Admin" is not "admin".
 */
#include "session/roles.h"

using namespace Qt::StringLiterals;

namespace orvane {

const QList<QPair<QString, QString>> &roleLabels()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QList<QPair<QString, QString>> labels = {
        {u"owner"_s, u"Owner"_s},
        {u"admin"_s, u"Admin"_s},
        {u"accountant"_s, u"Accountant"_s},
        {u"salesman"_s, u"Salesman"_s},
    };
    return labels;
}

const QList<RoleDescription> &roleDescriptions()
{
    static const QList<RoleDescription> descriptions = {
        {u"admin"_s, u"Admin"_s, u"Everything, including users and company settings."_s},
        {u"accountant"_s, u"Accountant"_s, u"All transactions, reports and settings. Cannot manage users."_s},
        {u"salesman"_s, u"Salesman"_s,
         u"Sale documents, Payment-In, parties and POS only. No purchases, expenses, bank or reports."_s},
    };
    return descriptions;
}

std::optional<QString> knownRoleLabel(const QString &role)
{
    for (const auto &[key, label] : roleLabels()) {
        if (key == role)
            return label;
    }
    return std::nullopt;
}

QString roleDisplayName(const QString &role)
{
    // "salesman" gives "Salesman", while an unlisted "cashier" comes back unchanged.
    return knownRoleLabel(role).value_or(role);
}

bool roleManagesUsers(const QString &role)
{
    return role == u"owner"_s || role == u"admin"_s;
}

} // namespace orvane

/*
 * Reads the signed-in user from JSON and answers questions about the role. The role is kept as the
 * text received, and the checks compare it exactly with the lowercase names listed by userRoles.
 */
#include "data/models/app_user.h"

#include "data/models/json_reader.h"

#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvane {

const QStringList &userRoles()
{
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const QStringList roles = {u"owner"_s, u"admin"_s, u"accountant"_s, u"salesman"_s};
    return roles;
}

AppUser AppUser::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    AppUser r;
    r.id = j.text(u"id"_s);
    r.email = j.text(u"email"_s);
    r.fullName = j.text(u"fullName"_s);
    // "firm" is an object or null; its id and name are texts or null.
    std::tie(r.firmId, r.firmName) = j.optWithin(u"firm"_s, [&r](const JsonReader &firm) {
        // The fallbacks are the values r already holds, so a null name keeps the default from the
        // header. The pair's order must match the std::tie above.
        return std::pair(firm.textOr(u"id"_s, r.firmId), firm.textOr(u"name"_s, r.firmName));
    });
    // With the empty fallback both isAdmin and isSalesman answer false.
    r.role = j.textOr(u"role"_s, QString());
    r.master = j.flagOr(u"master"_s);
    r.fromTally = j.flagOr(u"fromTally"_s);
    return r;
}

bool AppUser::isAdmin() const
{
    return role == u"owner"_s || role == u"admin"_s;
}

bool AppUser::isSalesman() const
{
    return role == u"salesman"_s;
}

AppUser AppUser::copyWith(const QString &newFirmName) const
{
    AppUser copy = *this;
    copy.firmName = newFirmName;
    return copy;
}

} // namespace orvane

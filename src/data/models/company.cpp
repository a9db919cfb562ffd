/*
 * Reads the firms a user may open and the logins of a firm from JSON.
 */
#include "data/models/company.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

Company Company::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    Company r;
    r.id = j.text(u"id"_s);
    r.name = j.text(u"name"_s);
    // Falls back to the default set in the header, so a firm sent without a role reads as "owner".
    // A Member's role has no such fallback.
    r.role = j.textOr(u"role"_s, r.role);
    r.current = j.flagOr(u"current"_s);
    return r;
}

Member Member::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"fullName"_s), j.text(u"email"_s), j.text(u"role"_s)};
}

} // namespace orvane

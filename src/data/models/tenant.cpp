#include "data/models/tenant.h"

#include "data/models/json_reader.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The text form of an id the server may send as a text or a number.
QString idText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    default:
        return QString();
    }
}

} // namespace

Tenant Tenant::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"name"_s), j.integerOr(u"members"_s, 0), j.optText(u"ownerEmail"_s),
            j.integerOr(u"sales30d"_s, 0)};
}

TenantUser TenantUser::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"email"_s), j.text(u"fullName"_s), j.text(u"role"_s),
            j.flagOr(u"disabled"_s)};
}

AuditEntry AuditEntry::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    AuditEntry r;
    r.id = idText(j.value(u"id"_s));
    r.at = j.time(u"at"_s);
    r.actor = j.text(u"actor"_s);
    r.action = j.text(u"action"_s);
    r.firmName = j.optText(u"firmName"_s);
    r.target = j.optText(u"target"_s);
    r.details = j.optObject(u"details"_s).value_or(QJsonObject());
    j.optText(u"firmId"_s); // not kept, but a value other than a text or null is a broken entry
    return r;
}

} // namespace orvane

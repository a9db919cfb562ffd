/*
 * Reads where team members are, the points of a trail, the day's distance with its zone visits,
 * and geofences. DaySummary reads its visits through ZoneVisit; the other records stand alone.
 */
#include "data/models/team_location.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

TeamMemberLocation TeamMemberLocation::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TeamMemberLocation r;
    r.userId = j.text(u"userId"_s);
    r.fullName = j.text(u"fullName"_s);
    r.role = j.text(u"role"_s);
    // A member may have no known position, so the coordinates are optional here, while a
    // TrailPoint requires them. The day's counters below fall back to 0 instead, so they cannot
    // tell a missing figure from a true zero.
    r.latitude = j.optNumber(u"latitude"_s);
    r.longitude = j.optNumber(u"longitude"_s);
    r.accuracy = j.optNumber(u"accuracy"_s);
    r.recordedAt = j.optTime(u"recordedAt"_s);
    r.context = j.optText(u"context"_s);
    r.pointsToday = j.integerOr(u"pointsToday"_s, 0);
    r.salesToday = j.integerOr(u"salesToday"_s, 0);
    r.paymentsToday = j.integerOr(u"paymentsToday"_s, 0);
    r.zone = j.optText(u"zone"_s);
    r.distanceKmToday = j.numberOr(u"distanceKmToday"_s, 0);
    return r;
}

TrailPoint TrailPoint::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TrailPoint r;
    r.latitude = j.number(u"latitude"_s);
    r.longitude = j.number(u"longitude"_s);
    r.accuracy = j.optNumber(u"accuracy"_s);
    r.recordedAt = j.time(u"recordedAt"_s);
    r.context = j.text(u"context"_s);
    r.ref = j.optText(u"ref"_s);
    r.zone = j.optText(u"zone"_s);
    return r;
}

ZoneVisit ZoneVisit::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"zone"_s), j.time(u"from"_s), j.time(u"to"_s)};
}

DaySummary DaySummary::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // The reads fill the struct by position and must keep its field order.
    return {j.number(u"distanceKm"_s), j.list<ZoneVisit>(u"visits"_s)};
}

Geofence Geofence::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // Latitude and longitude are both plain numbers, so swapping these two reads would still
    // compile and misplace the fence.
    return {j.text(u"id"_s), j.text(u"name"_s), j.number(u"latitude"_s), j.number(u"longitude"_s),
            j.integer(u"radiusM"_s)};
}

} // namespace orvane

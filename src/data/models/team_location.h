#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// Positions are decimal degrees, accuracy and radius metres, distances kilometres. A point's context is
// "ping" (periodic), "sale" (a new sale invoice was saved) or "payment" (a new payment-in was saved).

// One member of the firm with the last position they shared and today's activity.
struct TeamMemberLocation
{
    QString userId;
    QString fullName;
    QString role;
    std::optional<double> latitude; // absent while the member has shared no position
    std::optional<double> longitude;
    std::optional<double> accuracy;
    std::optional<QDateTime> recordedAt;
    std::optional<QString> context;
    qint64 pointsToday = 0;
    qint64 salesToday = 0;
    qint64 paymentsToday = 0;
    std::optional<QString> zone;
    double distanceKmToday = 0;

    static TeamMemberLocation fromJson(const QJsonObject &json);

    bool operator==(const TeamMemberLocation &) const = default;
};

// One recorded point of a member's day.
struct TrailPoint
{
    double latitude = 0;
    double longitude = 0;
    std::optional<double> accuracy;
    QDateTime recordedAt;
    QString context;
    std::optional<QString> ref; // the sale invoice or payment a "sale" or "payment" point was recorded for
    std::optional<QString> zone;

    static TrailPoint fromJson(const QJsonObject &json);

    bool operator==(const TrailPoint &) const = default;
};

// A stay in one zone.
struct ZoneVisit
{
    QString zone;
    QDateTime from;
    QDateTime to;

    static ZoneVisit fromJson(const QJsonObject &json);

    bool operator==(const ZoneVisit &) const = default;
};

// One member's day.
struct DaySummary
{
    double distanceKm = 0;
    QList<ZoneVisit> visits;

    static DaySummary fromJson(const QJsonObject &json);

    bool operator==(const DaySummary &) const = default;
};

// A named zone of the firm.
struct Geofence
{
    QString id;
    QString name;
    double latitude = 0; // of the centre
    double longitude = 0;
    qint64 radiusM = 0;

    static Geofence fromJson(const QJsonObject &json);

    bool operator==(const Geofence &) const = default;
};

// A position taken on this device; never read from JSON.
struct GeoFix
{
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0; // the location service's estimate

    bool operator==(const GeoFix &) const = default;
};

} // namespace orvane

#pragma once

#include "data/models/team_location.h"
#include "data/repositories/location_service.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace orvane {

class ApiClient;

// Positions of this device and what the server keeps of the firm's members: latest positions, trails, day
// summaries and zones. Announces nothing.
class LocationRepository
{
public:
    static constexpr int trackingDistanceM = 50;

    LocationRepository(ApiClient &api, LocationService &location);

    // One position now; none when location is off or not allowed, or anything fails. Never fails.
    QCoro::Task<std::optional<GeoFix>> currentFix();
    // Positions while tracking runs, after moving 50 m each; ends at once, empty, when location is not
    // allowed. Starts its work on start().
    std::unique_ptr<GeoFixStream> backgroundFixes();

    // `context` is "ping", "sale" or "payment"; `refId` names the saved sale invoice or payment.
    QCoro::Task<> record(GeoFix fix, QString context, std::optional<QString> refId = std::nullopt);
    QCoro::Task<QList<TeamMemberLocation>> latest();
    QCoro::Task<QList<TrailPoint>> trail(QString userId, QString date);
    QCoro::Task<DaySummary> daySummary(QString userId, QString date);
    QCoro::Task<QList<Geofence>> geofences();
    QCoro::Task<> addGeofence(QString name, double latitude, double longitude, qint64 radiusM);
    QCoro::Task<> removeGeofence(QString id);

private:
    ApiClient *m_api;
    LocationService *m_location;
};

// Whether location may be read now: services on, and the permission (asked for once when denied) neither
// denied nor denied for ever.
QCoro::Task<bool> locationAllowed(LocationService *location);

} // namespace orvane

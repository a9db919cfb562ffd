#pragma once

#include "data/models/team_location.h"
#include "shared/map/map_view.h"

#include <QList>

#include <functional>
#include <optional>

namespace orvane {

// A zone being placed: its centre and radius.
struct DraftZone
{
    double latitude = 0;
    double longitude = 0;
    qint64 radiusM = 200;
};

// The map of the team screen and its trail and zones dialogs: pins, an optional trail, the firm's zones as
// green circles with their names, and an optional draft zone in the accent colour, framed around all of it.
class TeamMap : public MapView
{
    Q_OBJECT

public:
    // The street tiles of this build, this program's name in every tile request, the tiles cached on disk.
    static MapView::Options defaultOptions();

    TeamMap(MapView::Options options, int height, QWidget *parent = nullptr);

    // New inputs; the view frames them again when anything but the draft moved.
    void show(QList<MapMarker> markers, QList<GeoPoint> trail, QList<Geofence> zones,
              std::optional<DraftZone> draft = std::nullopt);
    // Taps go to `action` with the tapped latitude and longitude; none: a tap does nothing.
    void onTap(std::function<void(double latitude, double longitude)> action);

    // The places the first view fits, in order: pins, trail points, zone centres, the draft's centre.
    static QList<GeoPoint> framePoints(const QList<MapMarker> &markers, const QList<GeoPoint> &trail,
                                       const QList<Geofence> &zones, const std::optional<DraftZone> &draft);

private:
    QList<GeoPoint> m_fixedPoints; // the frame points other than the draft's, to tell a draft-only change
    bool m_shown = false;
};

} // namespace orvane

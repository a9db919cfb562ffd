/*
 * Turns pins, a trail, zones and a draft zone into the layers of the general map view, and decides
 * when the view should be framed again. show() keeps the frame points of the previous call,
 * without the draft's, and compares them with the new ones.
 */
#include "features/tracking/team_map.h"

#include "shared/design/app_colors.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace orvane {

namespace {

const QColor kZoneGreen = AppColors::success();

} // namespace

MapView::Options TeamMap::defaultOptions()
{
    MapView::Options options;
    options.tileBase = QUrl(QStringLiteral(ORVANE_TILE_BASE));
    // Reads the application version at the time of the call, so the version must be set before;
    // "1.0" stands in for an empty one.
    options.userAgent =
        QStringLiteral("Orvane/%1 (com.quelmora.orvane_app)")
            .arg(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("1.0")
                                                                  : QCoreApplication::applicationVersion());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without this test an empty location would give "/map-tiles", a folder at the root of the
    // file system.
    if (!cache.isEmpty())
        options.cacheDir = cache + QStringLiteral("/map-tiles");
    options.accent = AppColors::primary();
    return options;
}

TeamMap::TeamMap(MapView::Options options, int height, QWidget *parent)
    : MapView(std::move(options), parent)
{
    setFixedHeight(height);
}

QList<GeoPoint> TeamMap::framePoints(const QList<MapMarker> &markers, const QList<GeoPoint> &trail,
                                     const QList<Geofence> &zones, const std::optional<DraftZone> &draft)
{
    QList<GeoPoint> points;
    for (const MapMarker &m : markers)
        points << m.at;
    // Zones and the draft add only their centres, so a changed radius alone does not alter the
    // list.
    points << trail;
    for (const Geofence &z : zones)
        points << GeoPoint {z.latitude, z.longitude};
    if (draft)
        points << GeoPoint {draft->latitude, draft->longitude};
    return points;
}

void TeamMap::show(QList<MapMarker> markers, QList<GeoPoint> trail, QList<Geofence> zones,
                   std::optional<DraftZone> draft)
{
    MapLayers layers;
    for (const Geofence &z : zones)
        layers.circles << MapCircle {
            z.name, {z.latitude, z.longitude}, static_cast<double>(z.radiusM), kZoneGreen, 0.15, 1.5};
    if (draft)
        layers.circles << MapCircle {QString(),
                                     {draft->latitude, draft->longitude},
                                     static_cast<double>(draft->radiusM),
                                     AppColors::primary(),
                                     0.18,
                                     2};
    // Both lists must be built before `trail` and `markers` are moved from below.
    QList<GeoPoint> points = framePoints(markers, trail, zones, draft);
    QList<GeoPoint> fixed = framePoints(markers, trail, zones, std::nullopt);
    layers.line = std::move(trail);
    layers.markers = std::move(markers);
    // Dragging only the draft changes `points` but not `fixed`, so the view stays put under the
    // user. The first call has nothing to compare with and passes false.
    const bool reframe = m_shown && fixed != m_fixedPoints;
    m_shown = true;
    m_fixedPoints = std::move(fixed);
    setLayers(std::move(layers), std::move(points), reframe);
}

void TeamMap::onTap(std::function<void(double, double)> action)
{
    // Wrapping an empty function would give a callable that throws when the map is tapped, so the
    // action is cleared instead.
    if (!action) {
        setTapAction({});
        return;
    }
    setTapAction([action = std::move(action)](GeoPoint at) { action(at.latitude, at.longitude); });
}

} // namespace orvane

#include "moc_team_map.cpp"

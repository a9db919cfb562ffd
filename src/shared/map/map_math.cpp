/*
 * Converts between degrees and world pixels and chooses a map's first view. World x grows
 * eastwards from longitude -180 and y grows southwards from the northern edge, and each whole zoom
 * step doubles both. frameFor measures at zoom 0 through worldPixel and returns to degrees through
 * pointAt.
 */
#include "shared/map/map_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::map_math {

namespace {

double worldSize(double zoom)
{
    return tileSize * std::exp2(zoom);
}

} // namespace

QPointF worldPixel(GeoPoint point, double zoom)
{
    const double size = worldSize(zoom);
    // Towards a pole the formula for y runs to infinity; the clamp keeps it within the square
    // world. Latitude 0, longitude 0 at zoom 1 gives (256, 256).
    const double lat = std::clamp(point.latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180.0;
    const double x = (point.longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

GeoPoint pointAt(QPointF world, double zoom)
{
    const double size = worldSize(zoom);
    const double longitude = world.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * world.y() / size);
    const double latitude = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {latitude, longitude};
}

QPoint tileOf(GeoPoint point, int zoom)
{
    const QPointF world = worldPixel(point, zoom);
    const int last = (1 << zoom) - 1;
    // Longitude 180 lies on the far edge: at zoom 1 its x of 512 gives column 2, which is clamped
    // to 1.
    return {std::clamp(static_cast<int>(std::floor(world.x() / tileSize)), 0, last),
            std::clamp(static_cast<int>(std::floor(world.y() / tileSize)), 0, last)};
}

double metresPerPixel(double latitude, double zoom)
{
    constexpr double equatorMetres = 40075016.686;
    const double lat = std::clamp(latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180.0;
    // At zoom 0 a pixel covers about 156543 m on the equator, and half that at latitude 60.
    return equatorMetres * std::cos(lat) / worldSize(zoom);
}

MapFrame frameFor(const QList<GeoPoint> &points, QSizeF size, double inset, double fitMaxZoom)
{
    if (points.isEmpty())
        return {{22.5, 79.0}, 4.5};
    const bool allSame = std::all_of(points.begin(), points.end(),
                                     [first = points.first()](const GeoPoint &p) { return p == first; });
    if (allSame)
        return {points.first(), 15};
    // Bounds in world pixels at zoom 0, then the zoom at which they fill the inner box.
    double left = worldSize(0), top = worldSize(0), right = 0, bottom = 0;
    for (const GeoPoint &p : points) {
        const QPointF w = worldPixel(p, 0);
        left = std::min(left, w.x());
        right = std::max(right, w.x());
        top = std::min(top, w.y());
        bottom = std::max(bottom, w.y());
    }
    // A view smaller than its insets would give a negative size and no valid logarithm: 80 - 96 =
    // -16 becomes 1.
    const double innerW = std::max(1.0, size.width() - 2 * inset);
    const double innerH = std::max(1.0, size.height() - 2 * inset);
    const double spanW = right - left;
    const double spanH = bottom - top;
    double zoom = fitMaxZoom;
    // A zero span, as for places on one meridian, sets no limit and must not be divided by. A span
    // of 2 in an inner width of 512 gives log2(256) = 8; the smaller zoom of the two axes wins.
    if (spanW > 0)
        zoom = std::min(zoom, std::log2(innerW / spanW));
    if (spanH > 0)
        zoom = std::min(zoom, std::log2(innerH / spanH));
    zoom = std::clamp(zoom, minZoom, fitMaxZoom);
    // The middle is taken in pixels because latitude is not linear on the map; averaging degrees
    // would leave uneven margins.
    const GeoPoint centre = pointAt(QPointF((left + right) / 2, (top + bottom) / 2), 0);
    return {centre, zoom};
}

} // namespace orvane::map_math

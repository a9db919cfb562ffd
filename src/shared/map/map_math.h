#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSizeF>

namespace orvane {

// A place in degrees.
struct GeoPoint
{
    double latitude = 0;
    double longitude = 0;

    bool operator==(const GeoPoint &) const = default;
};

// What a map shows first: its centre and zoom.
struct MapFrame
{
    GeoPoint centre;
    double zoom = 0;
};

// Web Mercator with 256-pixel tiles: zoom z spans 256 * 2^z pixels around the world.
namespace map_math {

constexpr int tileSize = 256;
constexpr double minZoom = 0;
constexpr double maxZoom = 19;
constexpr double maxLatitude = 85.05112878;

// The world pixel of a place at a (fractional) zoom; latitudes beyond the projection's edge are clamped.
QPointF worldPixel(GeoPoint point, double zoom);
// The place at a world pixel (the inverse of worldPixel).
GeoPoint pointAt(QPointF world, double zoom);
// The column and row of the tile holding a place at a whole zoom.
QPoint tileOf(GeoPoint point, int zoom);
// Metres on the ground per screen pixel at a latitude.
double metresPerPixel(double latitude, double zoom);

// The first view of the places a map shows: none centres on India at 4.5; one place, or several at the
// same spot, centres there at 15; otherwise the view fits all of them inside `size` less `inset` on every
// side, zoomed in no further than `fitMaxZoom`.
MapFrame frameFor(const QList<GeoPoint> &points, QSizeF size, double inset = 48, double fitMaxZoom = 16);

} // namespace map_math

} // namespace orvane

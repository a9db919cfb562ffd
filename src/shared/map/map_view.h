#pragma once

#include "shared/map/map_math.h"

#include <QCache>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvane {

// A labelled pin; a strong one is the highlighted one.
struct MapMarker
{
    QString label;
    GeoPoint at;
    bool strong = false;
};

// A circle sized in metres on the ground, with an optional label at its centre.
struct MapCircle
{
    QString label;
    GeoPoint centre;
    double radiusM = 0;
    QColor color;
    double fillOpacity = 0.15;
    double outlineWidth = 1.5;
};

// What the map draws over its tiles, bottom to top: circles, the line (from two points), circle labels, pins.
struct MapLayers
{
    QList<MapCircle> circles;
    QList<GeoPoint> line;
    QList<MapMarker> markers;
};

// An interactive street map: 256-pixel Web Mercator tiles fetched from "<tile base>/{z}/{x}/{y}.png" with a
// few requests in flight and a disk cache, over a light grey ground that stays where a tile fails; panned by
// dragging or the arrow keys, zoomed (0 to 19, fractional) by the wheel or + and -; clipped to rounded
// corners, with the attribution at the bottom right. A tap (a press and release without a drag) hands the
// tapped place to the tap action.
class MapView : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QUrl tileBase;
        QString userAgent;
        QString cacheDir; // empty: no disk cache
        QColor accent = QColor(0x4F, 0x46, 0xE5);
        int maxInFlight = 4;
    };

    explicit MapView(Options options, QWidget *parent = nullptr);
    ~MapView() override;

    // New layers; `framePoints` are the places the first view fits. With `reframe` a map already framed
    // takes the frame of the new places.
    void setLayers(MapLayers layers, QList<GeoPoint> framePoints, bool reframe = false);
    void setTapAction(std::function<void(GeoPoint)> action) { m_tap = std::move(action); }
    bool hasTapAction() const { return static_cast<bool>(m_tap); }

    const MapLayers &layers() const { return m_layers; }
    bool drawsLine() const { return m_layers.line.size() >= 2; }
    MapFrame view() const { return {m_centre, m_zoom}; }
    bool framed() const { return m_framed; }
    void setView(GeoPoint centre, double zoom);
    GeoPoint pointAtPixel(QPointF pixel) const;
    QPointF pixelOf(GeoPoint point) const;

    QNetworkAccessManager *network() const { return m_network; }
    int tilesShown() const { return m_tiles.size(); }
    int tilesFailed() const { return m_failed.size(); }

Q_SIGNALS:
    void tileSettled(); // a tile arrived or failed

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct TileKey
    {
        int z, x, y;
        QString text() const;
    };

    void frame();
    int tileZoom() const;
    void requestVisibleTiles();
    void pump();
    void tileFinished(QNetworkReply *reply, const QString &key);
    void panBy(QPointF delta);
    void zoomAround(double zoom, QPointF pixel);
    void paintTiles(QPainter &p);
    void paintLayers(QPainter &p);

    Options m_options;
    QNetworkAccessManager *m_network;
    MapLayers m_layers;
    QList<GeoPoint> m_framePoints;
    bool m_framed = false;
    GeoPoint m_centre {22.5, 79.0};
    double m_zoom = 4.5;
    std::function<void(GeoPoint)> m_tap;

    QCache<QString, QPixmap> m_tiles;
    QSet<QString> m_failed;
    QHash<QString, QNetworkReply *> m_inFlight;
    QList<TileKey> m_queue;

    QPointF m_pressAt;
    QPointF m_lastDrag;
    bool m_pressed = false;
    bool m_dragged = false;
};

} // namespace orvane

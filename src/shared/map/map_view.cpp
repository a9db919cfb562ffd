/*
 * Draws a map of image tiles with circles, a line and pins on top, and lets mouse, wheel and keys
 * move it. Pans, zooms and framing all end in setView, which limits the view, queues the tiles it
 * lacks and asks for a repaint. pump sends queued requests up to a limit, and tileFinished stores
 * each result, repaints and pumps again. Painting fetches nothing: it draws the tiles that are
 * held. The same "z/x/y" text identifies a tile while it is running, held or failed. The first
 * framing waits until the widget is visible.
 */
#include "shared/map/map_view.h"

#include "shared/design/app_colors.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The ground shows wherever a tile is not held, whether it is still loading or has failed.
const QColor kGround(0xE0, 0xE0, 0xE0);
constexpr int kLabelWidth = 140;
constexpr int kMarkerHeight = 46;
constexpr int kPinSize = 24;
constexpr double kCornerRadius = 8;
constexpr double kDragSlop = 4;

QFont pixelFont(QFont base, int pixels, int weight)
{
    base.setPixelSize(pixels);
    base.setWeight(static_cast<QFont::Weight>(weight));
    return base;
}

// A location pin `size` high whose tip is at `tip`.
QPainterPath pinPath(QPointF tip, double size)
{
    const double r = size * 0.3;
    // For a size of 24 the radius is 7.2 and the head's centre lies 14.88 above the tip.
    const QPointF head(tip.x(), tip.y() - size + r + size * 0.08);
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(head.x() - r * 0.85, head.y() + r * 0.55);
    // The arc starts at the lower left, runs clockwise over the top and ends at the lower right,
    // where closing the path leads back to the tip.
    path.arcTo(QRectF(head.x() - r, head.y() - r, 2 * r, 2 * r), 210, -240);
    path.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(head, r * 0.4, r * 0.4);
    // The hole is cut out and not painted, so the map shows through it.
    return path.subtracted(hole);
}

} // namespace

QString MapView::TileKey::text() const
{
    // The text serves both as lookup key and as the tile's path in the request: zoom 5, column 22,
    // row 13 gives "5/22/13".
    return QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
}

MapView::MapView(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
    , m_tiles(256)
{
    setObjectName(QStringLiteral("mapView"));
    setAccessibleName(QStringLiteral("Map"));
    // Arrow and zoom keys need focus, which the map takes by Tab as well as by click.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setMinimumHeight(120);
    // Without a directory, no disk cache is set and only the tiles in m_tiles are kept.
    if (!m_options.cacheDir.isEmpty()) {
        auto *cache = new QNetworkDiskCache(m_network);
        cache->setCacheDirectory(m_options.cacheDir);
        cache->setMaximumCacheSize(100LL * 1024 * 1024);
        m_network->setCache(cache);
    }
}

MapView::~MapView()
{
    for (QNetworkReply *reply : std::as_const(m_inFlight)) {
        // Aborting makes a reply emit finished. Disconnecting first keeps tileFinished from
        // running on a half-destroyed view and from changing m_inFlight during this loop.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void MapView::setLayers(MapLayers layers, QList<GeoPoint> framePoints, bool reframe)
{
    m_layers = std::move(layers);
    m_framePoints = std::move(framePoints);
    // Without reframe, a view that has already been framed stays where the user moved it, even
    // when the places change.
    if (reframe)
        m_framed = false;
    // A hidden or zero-width map has no useful size to fit into, so framing is left to showEvent
    // or resizeEvent.
    if (!m_framed && isVisible() && width() > 0)
        frame();
    update();
}

void MapView::frame()
{
    const MapFrame first = map_math::frameFor(m_framePoints, QSizeF(size()));
    // From here on, a resize keeps the centre and zoom and no longer fits the places again.
    m_framed = true;
    setView(first.centre, first.zoom);
}

void MapView::setView(GeoPoint centre, double zoom)
{
    m_zoom = std::clamp(zoom, map_math::minZoom, map_math::maxZoom);
    // Longitude is left unlimited, so the map can be panned across the date line; the tile columns
    // are wrapped to match.
    centre.latitude = std::clamp(centre.latitude, -map_math::maxLatitude, map_math::maxLatitude);
    m_centre = centre;
    requestVisibleTiles();
    update();
}

QPointF MapView::pixelOf(GeoPoint point) const
{
    const QPointF c = map_math::worldPixel(m_centre, m_zoom);
    const QPointF w = map_math::worldPixel(point, m_zoom);
    // The centre's place sits in the middle of the widget: in a map 400 wide, a place 30 world
    // pixels to its east is at x = 230.
    return w - c + QPointF(width() / 2.0, height() / 2.0);
}

GeoPoint MapView::pointAtPixel(QPointF pixel) const
{
    const QPointF c = map_math::worldPixel(m_centre, m_zoom);
    return map_math::pointAt(c + pixel - QPointF(width() / 2.0, height() / 2.0), m_zoom);
}

int MapView::tileZoom() const
{
    // The nearest whole zoom keeps the scaling small: zoom 4.5 uses the tiles of zoom 5 at about
    // 0.71 of their size.
    return std::clamp(static_cast<int>(std::round(m_zoom)), 0, static_cast<int>(map_math::maxZoom));
}

void MapView::requestVisibleTiles()
{
    if (!isVisible() || width() <= 0 || !m_options.tileBase.isValid())
        return;
    const int z = tileZoom();
    const double scale = std::exp2(m_zoom - z);
    // Dividing by the scale turns pixels at the fractional zoom into pixels at zoom z, where a
    // tile is exactly 256 wide.
    const QPointF centre = map_math::worldPixel(m_centre, m_zoom) / scale;
    const QPointF half(width() / 2.0 / scale, height() / 2.0 / scale);
    const int n = 1 << z;
    const int x0 = static_cast<int>(std::floor((centre.x() - half.x()) / map_math::tileSize));
    const int x1 = static_cast<int>(std::floor((centre.x() + half.x()) / map_math::tileSize));
    // Rows stop at the world's top and bottom edges, while columns may run past either side and
    // are wrapped below.
    const int y0 = std::max(0, static_cast<int>(std::floor((centre.y() - half.y()) / map_math::tileSize)));
    const int y1 =
        std::min(n - 1, static_cast<int>(std::floor((centre.y() + half.y()) / map_math::tileSize)));
    // The newest view goes first: tiles still queued for an older view wait behind it.
    QList<TileKey> wanted;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // The remainder of a negative number is negative in C++, hence the second step: with n
            // = 4, column -1 becomes 3 and column 5 becomes 1.
            const TileKey key {z, ((x % n) + n) % n, y};
            const QString text = key.text();
            // Skipping failed tiles too keeps a missing one from being requested again at every
            // pan.
            if (m_tiles.contains(text) || m_failed.contains(text) || m_inFlight.contains(text))
                continue;
            // A wide view can hold the same tile more than once: at zoom 0, a map 600 wide centred
            // on longitude 0 spans columns -1 to 1, all of them tile 0.
            if (std::any_of(wanted.begin(), wanted.end(), [&](const TileKey &k) { return k.text() == text; }))
                continue;
            wanted.append(key);
        }
    }
    QList<TileKey> rest;
    for (const TileKey &k : std::as_const(m_queue)) {
        if (!std::any_of(wanted.begin(), wanted.end(),
                         [&](const TileKey &w) { return w.text() == k.text(); }))
            rest.append(k);
    }
    // At most 64 older tiles are kept, so a long pan cannot make the queue grow without end.
    m_queue = wanted + rest.mid(0, 64);
    pump();
}

void MapView::pump()
{
    while (m_inFlight.size() < m_options.maxInFlight && !m_queue.isEmpty()) {
        const TileKey key = m_queue.takeFirst();
        const QString text = key.text();
        // Checking again just before sending keeps m_inFlight to one reply per key.
        if (m_tiles.contains(text) || m_inFlight.contains(text))
            continue;
        QString base = m_options.tileBase.toString();
        // Trailing slashes are dropped so that exactly one joins the base and the tile's path.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        QNetworkRequest request(QUrl(base + QLatin1Char('/') + text + QStringLiteral(".png")));
        request.setHeader(QNetworkRequest::UserAgentHeader, m_options.userAgent);
        // A cached copy is used even when it is stale; the network is asked only when there is
        // none.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        // A stalled request ends in an error after 20 s, which frees its place for the next tile.
        request.setTransferTimeout(20000);
        QNetworkReply *reply = m_network->get(request);
        m_inFlight.insert(text, reply);
        connect(reply, &QNetworkReply::finished, this, [this, reply, text] { tileFinished(reply, text); });
    }
}

void MapView::tileFinished(QNetworkReply *reply, const QString &key)
{
    // The entry goes before pump runs, since pump counts the entries to see whether another
    // request may start.
    m_inFlight.remove(key);
    // This runs inside the reply's own signal, so deletion has to wait for the event loop.
    reply->deleteLater();
    auto pixmap = std::make_unique<QPixmap>();
    // A reply that arrives without error but does not decode as an image counts as failed too.
    if (reply->error() == QNetworkReply::NoError && pixmap->loadFromData(reply->readAll())) {
        // m_tiles takes over the pixmap.
        m_tiles.insert(key, pixmap.release());
    } else {
        m_failed.insert(key); // the grey ground stays there
    }
    update();
    pump();
    // Failures are announced as well, so a listener can count every request that finishes.
    Q_EMIT tileSettled();
}

void MapView::panBy(QPointF delta)
{
    // The delta is the movement of the picture, so the centre goes the opposite way: dragging 10
    // to the right moves it 10 to the left.
    const QPointF c = map_math::worldPixel(m_centre, m_zoom) - delta;
    setView(map_math::pointAt(c, m_zoom), m_zoom);
}

void MapView::zoomAround(double zoom, QPointF pixel)
{
    // Limiting comes before the centre is worked out; otherwise the centre would belong to a zoom
    // that setView then refuses, and the map would jump at either end.
    zoom = std::clamp(zoom, map_math::minZoom, map_math::maxZoom);
    const GeoPoint anchor = pointAtPixel(pixel);
    // Keep the place under the pointer where it is.
    const QPointF anchorWorld = map_math::worldPixel(anchor, zoom);
    // Zooming in by 1 with the pointer 100 pixels right of the middle moves the centre 50 old
    // pixels towards it, and the place stays under the pointer.
    const QPointF centreWorld = anchorWorld - (pixel - QPointF(width() / 2.0, height() / 2.0));
    setView(map_math::pointAt(centreWorld, zoom), zoom);
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_framed && isVisible())
        frame();
    // A larger widget uncovers tiles even though the centre and zoom are unchanged.
    requestVisibleTiles();
}

void MapView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_framed)
        frame();
    requestVisibleTiles();
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_dragged = false;
    // Both points start equal, so the first pan covers the whole way from the press, including the
    // part held back as slop.
    m_pressAt = m_lastDrag = event->position();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF at = event->position();
    // Less than 4 pixels of movement, across plus down, still counts as a tap. Once a drag has
    // begun, the test no longer applies, even back at the start.
    if (!m_dragged && (at - m_pressAt).manhattanLength() < kDragSlop)
        return;
    m_dragged = true;
    panBy(at - m_lastDrag);
    m_lastDrag = at;
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    // A drag never ends in a tap, and the tap handler may be unset.
    if (!m_dragged && m_tap)
        m_tap(pointAtPixel(event->position()));
}

void MapView::wheelEvent(QWheelEvent *event)
{
    // One notch of a common wheel reports 120 and zooms by half a level; finer devices give
    // fractions of that. Purely sideways scrolling gives 0 and is ignored.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    zoomAround(m_zoom + steps * 0.5, event->position());
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    constexpr double step = 64;
    switch (event->key()) {
    case Qt::Key_Left:
        // The left arrow shifts the picture to the right, which moves the view to the left.
        panBy({step, 0});
        break;
    case Qt::Key_Right:
        panBy({-step, 0});
        break;
    case Qt::Key_Up:
        panBy({0, step});
        break;
    case Qt::Key_Down:
        panBy({0, -step});
        break;
    case Qt::Key_Plus:
    // On many keyboards plus shares its key with the equals sign, so it works without Shift.
    case Qt::Key_Equal:
        setView(m_centre, m_zoom + 1);
        break;
    case Qt::Key_Minus:
        setView(m_centre, m_zoom - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        // Returning here skips the accept below, so keys the map does not use can still reach the
        // parent.
        return;
    }
    event->accept();
}

void MapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    p.setClipPath(clip);
    p.fillRect(rect(), kGround);
    paintTiles(p);
    paintLayers(p);

    // The attribution.
    const QString attribution = QStringLiteral("© OpenStreetMap contributors");
    p.setFont(pixelFont(font(), 10, QFont::Normal));
    const QFontMetrics fm(p.font());
    const QRectF box(width() - fm.horizontalAdvance(attribution) - 8, height() - fm.height() - 2,
                     fm.horizontalAdvance(attribution) + 8, fm.height() + 2);
    p.fillRect(box, Qt::white);
    p.setPen(AppColors::muted());
    p.drawText(box, Qt::AlignCenter, attribution);
    if (hasFocus()) {
        // The focus ring is drawn last and unclipped; moving it in by 1 keeps its 2-pixel pen
        // inside the widget.
        p.setClipping(false);
        p.setPen(QPen(m_options.accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
    }
}

void MapView::paintTiles(QPainter &p)
{
    const int z = tileZoom();
    const double scale = std::exp2(m_zoom - z);
    const double tilePx = map_math::tileSize * scale;
    const QPointF centre = map_math::worldPixel(m_centre, m_zoom);
    const QPointF origin = QPointF(width() / 2.0, height() / 2.0) - centre; // screen = world + origin
    const int n = 1 << z;
    // This range must match the one in requestVisibleTiles, or tiles would be fetched that are not
    // drawn, or gaps left that nobody asks to fill.
    const int x0 = static_cast<int>(std::floor(-origin.x() / tilePx));
    const int x1 = static_cast<int>(std::floor((width() - origin.x()) / tilePx));
    const int y0 = std::max(0, static_cast<int>(std::floor(-origin.y() / tilePx)));
    const int y1 = std::min(n - 1, static_cast<int>(std::floor((height() - origin.y()) / tilePx)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const TileKey key {z, ((x % n) + n) % n, y};
            if (QPixmap *tile = m_tiles.object(key.text())) {
                // The position uses the unwrapped column and the lookup the wrapped one, so a
                // single pixmap can be drawn at several places across the view.
                const QRectF target(origin.x() + x * tilePx, origin.y() + y * tilePx, tilePx, tilePx);
                p.drawPixmap(target, *tile, QRectF(tile->rect()));
            }
        }
    }
}

void MapView::paintLayers(QPainter &p)
{
    // Circles sized in metres at their latitude.
    for (const MapCircle &c : std::as_const(m_layers.circles)) {
        const QPointF at = pixelOf(c.centre);
        // At zoom 16 on the equator a pixel covers about 2.39 m, so a radius of 100 m is drawn as
        // about 42 pixels.
        const double r = c.radiusM / map_math::metresPerPixel(c.centre.latitude, m_zoom);
        QColor fill = c.color;
        fill.setAlphaF(static_cast<float>(c.fillOpacity));
        p.setBrush(fill);
        p.setPen(QPen(c.color, c.outlineWidth));
        p.drawEllipse(at, r, r);
    }
    // The line, from two points.
    if (drawsLine()) {
        QPolygonF line;
        for (const GeoPoint &point : std::as_const(m_layers.line))
            line << pixelOf(point);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(m_options.accent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(line);
    }
    // Circle labels, drawn whatever the circle's size.
    p.setFont(pixelFont(font(), 11, QFont::DemiBold));
    // Labels have a loop of their own after all circles and the line, so neither can cover them.
    for (const MapCircle &c : std::as_const(m_layers.circles)) {
        if (c.label.isEmpty())
            continue;
        const QPointF at = pixelOf(c.centre);
        const QRectF box(at.x() - kLabelWidth / 2.0, at.y() - 9, kLabelWidth, 18);
        p.setPen(QColor(0x1F, 0x29, 0x37));
        p.drawText(box, Qt::AlignCenter,
                   QFontMetrics(p.font()).elidedText(c.label, Qt::ElideRight, kLabelWidth));
    }
    // Pins with their tags above.
    const QFont tagFont = pixelFont(font(), 11, QFont::Normal);
    for (const MapMarker &m : std::as_const(m_layers.markers)) {
        const QPointF tip = pixelOf(m.at);
        const QRectF box(tip.x() - kLabelWidth / 2.0, tip.y() - kMarkerHeight, kLabelWidth, kMarkerHeight);
        if (!m.label.isEmpty()) {
            p.setFont(tagFont);
            const QFontMetrics fm(tagFont);
            // The 12 is the tag's padding, 6 on each side, so the text gets at most 128 of the 140
            // pixels.
            const QString text = fm.elidedText(m.label, Qt::ElideRight, kLabelWidth - 12);
            const double w = fm.horizontalAdvance(text) + 12;
            // The tag is 46 - 24 - 2 = 20 high, which leaves a gap of 2 above the pin's 24.
            const QRectF tag(tip.x() - w / 2, box.top(), w, kMarkerHeight - kPinSize - 2);
            p.setBrush(Qt::white);
            p.setPen(QPen(QColor(0xD1, 0xD5, 0xDB), 1));
            p.drawRoundedRect(tag, 4, 4);
            p.setPen(AppColors::muted());
            p.drawText(tag, Qt::AlignCenter, text);
        }
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(m.strong ? QColor(0xEF, 0x44, 0x44) : m_options.accent);
        p.drawPath(pinPath(tip, kPinSize));
    }
}

} // namespace orvane

#include "moc_map_view.cpp"

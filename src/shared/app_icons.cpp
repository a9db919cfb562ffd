#include "shared/app_icons.h"

#include "shared/design/app_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace orvane {

namespace {

// Paints on a 24-unit grid.
QIcon draw(const QColor &color, const std::function<void(QPainter &)> &paint)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.setPen(
        QPen(color.isValid() ? color : AppColors::primary(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    paint(p);
    p.end();
    return QIcon(pm);
}

QPainterPath cloud()
{
    QPainterPath path;
    path.moveTo(7, 18);
    path.arcTo(2, 10, 8, 8, 270, -180);
    path.arcTo(6, 5, 11, 11, 160, -150);
    path.arcTo(14, 10, 8, 8, 90, -180);
    path.closeSubpath();
    return path;
}

} // namespace

QIcon AppIcons::cloudOff(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawPath(cloud());
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
    });
}

QIcon AppIcons::cloudDone(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawPath(cloud());
        p.drawPolyline(QPolygonF({QPointF(9, 13), QPointF(11, 15), QPointF(15, 11)}));
    });
}

QIcon AppIcons::search(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
    });
}

QIcon AppIcons::searchOff(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        p.drawLine(QPointF(7, 7), QPointF(13, 13));
        p.drawLine(QPointF(13, 7), QPointF(7, 13));
    });
}

QIcon AppIcons::calendar(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
    });
}

QIcon AppIcons::download(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(12, 3), QPointF(12, 15));
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
        p.drawLine(QPointF(4, 20), QPointF(20, 20));
    });
}

QIcon AppIcons::table(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawRect(QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        p.drawLine(QPointF(3, 14.5), QPointF(21, 14.5));
        p.drawLine(QPointF(10, 4), QPointF(10, 20));
    });
}

QIcon AppIcons::printer(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawRect(QRectF(7, 3, 10, 6));
        p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
    });
}

QIcon AppIcons::sync(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(19, 6.5), QPointF(15, 8)}));
        p.drawPolyline(QPolygonF({QPointF(8, 21), QPointF(5, 17.5), QPointF(9, 16)}));
    });
}

QIcon AppIcons::syncProblem(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 300 * 16);
        p.drawLine(QPointF(12, 8), QPointF(12, 13));
        p.drawPoint(QPointF(12, 16));
    });
}

QIcon AppIcons::clock(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15, 14)}));
    });
}

QIcon AppIcons::error(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        p.drawPoint(QPointF(12, 16.5));
    });
}

QIcon AppIcons::arrowUp(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(12, 20), QPointF(12, 4));
        p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(12, 4), QPointF(18, 10)}));
    });
}

QIcon AppIcons::arrowDown(const QColor &color)
{
    return draw(color, [](QPainter &p) {
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawPolyline(QPolygonF({QPointF(6, 14), QPointF(12, 20), QPointF(18, 14)}));
    });
}

} // namespace orvane

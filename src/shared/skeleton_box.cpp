/*
 * Paints a loading placeholder as a slice of one gradient laid over the whole surrounding shimmer,
 * so neighbouring boxes show a continuous band.
 */
#include "shared/skeleton_box.h"

#include "shared/design/app_colors.h"
#include "shared/shimmer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

SkeletonBox::SkeletonBox(std::optional<int> width, int height, bool circle, QWidget *parent)
    : QWidget(parent)
    , m_circle(circle)
{
    setFixedHeight(height);
    // A circle takes its width from height and ignores width; a rectangle without a width
    // stretches sideways.
    if (circle)
        setFixedWidth(height);
    else if (width)
        setFixedWidth(*width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SkeletonBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (m_circle)
        shape.addEllipse(QRectF(rect()));
    else
        shape.addRoundedRect(QRectF(rect()), 6, 6);

    const Shimmer *shimmer = Shimmer::of(this);
    const auto t = shimmer ? shimmer->phase() : std::nullopt;
    if (!t) {
        p.fillPath(shape, Qt::white);
        return;
    }
    // The band runs across the whole shimmer: from 3t - 2 to 3t - 1, where -1 and 1 are its edges.
    const double w = shimmer->width();
    // Maps -1..1 to 0..w. For w = 300 the band covers -150 to 0 at t = 0, 75 to 225 at t = 0.5 and
    // 300 to 450 at t = 1, so it enters and leaves out of sight.
    auto toX = [w](double unit) {
        return (unit + 1) / 2 * w;
    };
    const QPointF origin = mapTo(shimmer, QPoint(0, 0));
    QLinearGradient g(QPointF(toX(3 * *t - 2) - origin.x(), 0), QPointF(toX(3 * *t - 1) - origin.x(), 0));
    g.setColorAt(0.2, AppColors::hairline());
    g.setColorAt(0.5, AppColors::page());
    g.setColorAt(0.8, AppColors::hairline());
    g.setSpread(QGradient::PadSpread);
    p.fillPath(shape, g);
}

} // namespace orvane

#include "moc_skeleton_box.cpp"

/*
 * Paints a loading bar: a four-colour segment sliding over a plain track. The animation supplies
 * the segment's left edge as a fraction of the width, and segmentLeft() replaces it with a fixed
 * place when nothing should move.
 */
#include "shared/gradient_progress_bar.h"

#include "shared/design/app_colors.h"
#include "shared/motion_while_shown.h"
#include "shared/reduce_motion.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace orvane {

GradientProgressBar::GradientProgressBar(int height, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Loading"));
    // The segment is 0.4 of the width, so it starts just outside the left edge and ends just past
    // the right one; the jump between loops is not seen.
    m_animation->setStartValue(-0.4);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1400);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    m_animation->setLoopCount(-1);
    new MotionWhileShown(this, m_animation);
}

double GradientProgressBar::segmentLeft() const
{
    if (reduceMotion(this) || m_animation->state() != QAbstractAnimation::Running)
        return 0.3;
    return m_animation->currentValue().toDouble();
}

bool GradientProgressBar::animating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void GradientProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::hairline());
    const double left = segmentLeft() * width();
    const QRectF segment(left, 0, 0.4 * width(), height());
    QLinearGradient g(segment.topLeft(), segment.topRight());
    g.setColorAt(0, QColor(0xEA, 0x43, 0x35));
    g.setColorAt(1.0 / 3, QColor(0xFB, 0xBC, 0x05));
    g.setColorAt(2.0 / 3, QColor(0x34, 0xA8, 0x53));
    g.setColorAt(1, QColor(0x42, 0x85, 0xF4));
    p.fillRect(segment, g);
}

} // namespace orvane

#include "moc_gradient_progress_bar.cpp"

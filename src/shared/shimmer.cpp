/*
 * Runs one endless animation from 0 to 1 whose value descendants find through of and read through
 * phase, so blocks under one shimmer share a sweep.
 */
#include "shared/shimmer.h"

#include "shared/motion_while_shown.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvane {

Shimmer::Shimmer(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1400);
    m_animation->setLoopCount(-1);
    // The constructor does not start the animation itself but hands it to MotionWhileShown; until
    // it runs, phase returns none.
    new MotionWhileShown(this, m_animation);
}

bool Shimmer::animating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

std::optional<double> Shimmer::phase() const
{
    if (!animating())
        return std::nullopt;
    return m_animation->currentValue().toDouble();
}

// The search starts at the widget itself, so a Shimmer passed in returns itself.
const Shimmer *Shimmer::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *s = qobject_cast<const Shimmer *>(w))
            return s;
    }
    return nullptr;
}

} // namespace orvane

#include "moc_shimmer.cpp"

/*
 * Plays a one-time entrance for a wrapped child widget. The first show event starts a single
 * linear animation that spans both the waiting time and the movement, and its ticks go through
 * setProgress, which drives the child's opacity and the layout's top margin together. At the end
 * both are reset, so the child is drawn without an effect.
 */
#include "shared/fade_slide_in.h"

#include "shared/reduce_motion.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace orvane {

FadeSlideIn::FadeSlideIn(int index, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
    , m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

int FadeSlideIn::delayFor(int index)
{
    // Index 3 waits 90 ms, index 25 waits 300 ms, a negative index 0 ms.
    return 30 * std::clamp(index, 0, 10);
}

void FadeSlideIn::setProgress(double t)
{
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_child->graphicsEffect()))
        effect->setOpacity(t);
    // A child 200 px high at t = 0.5 gets a top margin of 6 px.
    const int offset = static_cast<int>((1.0 - t) * 0.06 * m_child->height());
    layout()->setContentsMargins(0, offset, 0, 0);
}

void FadeSlideIn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_played)
        return;
    // Set before the motion check, so a later show never plays the entrance, even if the motion
    // setting has changed by then.
    m_played = true;
    if (reduceMotion(this))
        return;
    auto *effect = new QGraphicsOpacityEffect(m_child);
    effect->setOpacity(0);
    m_child->setGraphicsEffect(effect);
    const int delay = delayFor(m_index);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(delay + 250);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this, delay](const QVariant &v) {
        const double total = delay + 250.0;
        // For index 2 the delay is 60 of 310 ms, so start is about 0.19: local stays 0 until then
        // and reaches 1 over the remaining 250 ms.
        const double start = delay / total;
        const double local = std::clamp((v.toDouble() - start) / (1.0 - start), 0.0, 1.0);
        setProgress(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(local));
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_child->setGraphicsEffect(nullptr);
        layout()->setContentsMargins(0, 0, 0, 0);
    });
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace orvane

#include "moc_fade_slide_in.cpp"

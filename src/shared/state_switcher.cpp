/*
 * Swaps the one child held in a margin-free layout. The outgoing child leaves the layout first and
 * is then hidden or deleted later, as m_currentKept says; the incoming one fades in when its key
 * differs from the last. showKept() goes through show() and marks the child afterwards.
 */
#include "shared/state_switcher.h"

#include "shared/reduce_motion.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace orvane {

StateSwitcher::StateSwitcher(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void StateSwitcher::showKept(const QString &key, QWidget *child)
{
    if (m_current == child && m_key == key)
        return;
    show(key, child);
    // Set after show(), which reads the flag for the outgoing child and clears it for the new one.
    m_currentKept = true;
}

void StateSwitcher::show(const QString &key, QWidget *child)
{
    const bool keyChanged = key != m_key;
    if (m_current && m_current != child) {
        layout()->removeWidget(m_current);
        if (m_currentKept)
            m_current->hide();
        else
            m_current->deleteLater();
    }
    m_key = key;
    m_current = child;
    m_currentKept = false;
    layout()->addWidget(child);
    child->show();
    // Going from "loading" to "content" fades; a second "content" child appears at once.
    if (!keyChanged || reduceMotion(this))
        return;
    auto *effect = new QGraphicsOpacityEffect(child);
    effect->setOpacity(0);
    child->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", child);
    fade->setDuration(250);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    QPointer<QWidget> guard(child);
    // Taking the effect off also deletes it, so the child paints directly again once opaque.
    connect(fade, &QPropertyAnimation::finished, child, [guard] {
        if (guard)
            guard->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace orvane

#include "moc_state_switcher.cpp"

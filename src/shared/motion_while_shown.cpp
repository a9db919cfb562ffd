/*
 * Starts and stops an animation on two triggers, the widget's Show and Hide events and a change of
 * the reduced-motion setting; Show and the setting both go through follow(), which decides afresh
 * from the current state.
 */
#include "shared/motion_while_shown.h"

#include "shared/reduce_motion.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

namespace orvane {

MotionWhileShown::MotionWhileShown(QWidget *widget, QVariantAnimation *animation)
    : QObject(widget)
    , m_widget(widget)
    , m_animation(animation)
{
    widget->installEventFilter(this);
    connect(animation, &QVariantAnimation::valueChanged, widget, [widget] { widget->update(); });
    connect(&ReduceMotion::instance(), &ReduceMotion::changed, this, [this] { follow(); });
}

bool MotionWhileShown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::Show)
            follow();
        else if (event->type() == QEvent::Hide)
            m_animation->stop();
    }
    return false;
}

void MotionWhileShown::follow()
{
    if (m_widget->isVisible() && !reduceMotion(m_widget))
        m_animation->start();
    else
        m_animation->stop();
    // A stopped animation sends no more valueChanged, so this repaint shows the change of setting.
    m_widget->update();
}

} // namespace orvane

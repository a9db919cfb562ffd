/*
 * Keeps one flag for the whole process, created on first use, and signals only when its value
 * really changes.
 */
#include "shared/reduce_motion.h"

namespace orvane {

ReduceMotion &ReduceMotion::instance()
{
    static ReduceMotion motion;
    return motion;
}

void ReduceMotion::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    Q_EMIT changed(on);
}

bool reduceMotion(const QWidget *)
{
    return ReduceMotion::instance().on();
}

} // namespace orvane

#include "moc_reduce_motion.cpp"

/*
 * A null source leaves the flag as it was; otherwise the flag is set at the call and then by
 * signal while both objects live.
 */
#include "main/startup/motion_feed.h"

#include "platform/motion_source.h"
#include "shared/reduce_motion.h"

namespace orvane {

void feedReduceMotion(MotionSource *source)
{
    if (!source)
        return;
    ReduceMotion::instance().setOn(source->reduced());
    QObject::connect(source, &MotionSource::reducedChanged, &ReduceMotion::instance(),
                     [](bool reduced) { ReduceMotion::instance().setOn(reduced); });
}

} // namespace orvane

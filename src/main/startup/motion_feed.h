#pragma once

namespace orvane {

class MotionSource;

// Keeps the kit's reduced-motion flag equal to what `source` says, now and on every change.
void feedReduceMotion(MotionSource *source);

} // namespace orvane

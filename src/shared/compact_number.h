#pragma once

#include <QString>

namespace orvane {

// The short number form of every chart's value axis, in thousands (K), lakhs (L) and crores (Cr), then
// thousands and lakhs of crores (KCr, LCr), with at most one decimal, rounded half to even: 999 stays
// "999", 1234 gives "1.2K", 999999 gives "10L"; a negative number keeps its sign.
QString compactNumber(double value);

} // namespace orvane

/*
 * Rounds amounts to two decimals or to whole units with std::round.
 */
#include "data/models/money.h"

#include <cmath>

namespace orvane {

double roundMoney(double value)
{
    // 0.125 becomes 12.5, then 13, then 0.13; -0.125 gives -0.13.
    return std::round(value * 100.0) / 100.0;
}

double roundWhole(double value)
{
    return std::round(value);
}

} // namespace orvane

/*
 * Turns the charges and loyalty points typed as text into numbers, counting unreadable text as 0.
 */
#include "features/invoices/doc_extras.h"

#include "data/models/money.h"
#include "shared/format.h"

#include <algorithm>
#include <cmath>

namespace orvane {

double ChargeDraft::value() const
{
    return parseNum(amount).value_or(0);
}

double DocExtras::chargesTotal() const
{
    double sum = 0;
    for (const ChargeDraft &charge : charges)
        sum += charge.value();
    return roundMoney(sum);
}

qint64 DocExtras::pointsRedeemed() const
{
    constexpr double kLimit = 1e15;
    const double points = parseNum(loyaltyRedeem).value_or(0);
    // Comparisons with NaN are false, so the clamp below would turn it into 10^15 points.
    if (!std::isfinite(points))
        return 0;
    return static_cast<qint64>(std::trunc(std::max(-kLimit, std::min(kLimit, points))));
}

} // namespace orvane

#pragma once

namespace orvane {

// The one money rounding rule: value × 100 rounded half away from zero, then ÷ 100. Every money figure the
// client computes goes through here.
double roundMoney(double value);

// Rounds to a whole unit, half away from zero (totals rounded off to whole rupees).
double roundWhole(double value);

} // namespace orvane

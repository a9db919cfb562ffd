/*
 * Toggles the picked label on a copy, keeping the value column and kind.
 */
#include "features/reports/chart_choice.h"

namespace orvane {

ChartChoice ChartChoice::picked(const QString &label) const
{
    ChartChoice next = *this;
    if (selected == label)
        next.selected.reset();
    else
        next.selected = label;
    return next;
}

} // namespace orvane

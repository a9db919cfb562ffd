#pragma once

#include "features/reports/report_chart.h"

#include <QString>

#include <optional>

namespace orvane {

// The user's chart choices for one open report; none means automatic (or nothing picked).
struct ChartChoice
{
    std::optional<QString> valueKey;
    std::optional<ChartKind> kind;
    std::optional<QString> selected; // the label of the picked point

    // The choice with `selected` toggled: none when it is `label`, else `label`.
    ChartChoice picked(const QString &label) const;

    bool operator==(const ChartChoice &) const = default;
};

} // namespace orvane

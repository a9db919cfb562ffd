#pragma once

#include "core/change_bus.h"
#include "data/models/team_location.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// One member's chosen day: its points and summary, or where loading them stands. A new day starts empty.
struct TrailState
{
    QString date; // ISO
    LoadStatus status = LoadStatus::loading;
    QList<TrailPoint> points;
    std::optional<DaySummary> summary; // none until the day's summary has loaded
    std::optional<QString> error; // why the points failed to load

    bool operator==(const TrailState &) const = default;
};

} // namespace orvane

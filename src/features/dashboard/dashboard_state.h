#pragma once

#include "core/change_bus.h"
#include "data/models/dashboard.h"

#include <QString>

#include <optional>

namespace orvane {

// The home page: the month's figures.
struct DashboardState
{
    LoadStatus status = LoadStatus::initial;
    std::optional<DashboardSummary> summary;
    std::optional<QString> error;

    bool operator==(const DashboardState &) const = default;
};

} // namespace orvane

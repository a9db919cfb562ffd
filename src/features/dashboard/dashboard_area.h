#pragma once

#include "data/repositories/dashboard_repository.h"

namespace orvane {

class AppContext;

// What the home page uses: the dashboard's repository.
struct DashboardArea
{
    explicit DashboardArea(AppContext &app);

    DashboardRepository dashboard;
};

} // namespace orvane

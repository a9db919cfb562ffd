/*
 * Gives the dashboard repository the application's client.
 */
#include "features/dashboard/dashboard_area.h"

#include "shell/app_context.h"

namespace orvane {

DashboardArea::DashboardArea(AppContext &app)
    : dashboard(app.client())
{ }

} // namespace orvane

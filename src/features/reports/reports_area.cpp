/*
 * Builds the report pages' repositories from the app's shared client, with its bus where they take
 * one.
 */
#include "features/reports/reports_area.h"

#include "shell/app_context.h"

namespace orvane {

ReportsArea::ReportsArea(AppContext &app)
    : reports(app.client())
    , parties(app.client(), app.bus())
    , cashBank(app.client(), app.bus())
    , items(app.client(), app.bus())
{ }

} // namespace orvane

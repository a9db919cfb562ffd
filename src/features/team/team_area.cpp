/*
 * Builds the shared utilities repository from the app's client and bus.
 */
#include "features/team/team_area.h"

#include "shell/app_context.h"

namespace orvane {

TeamArea::TeamArea(AppContext &app)
    : utilities(app.client(), app.bus())
{ }

} // namespace orvane

/*
 * Builds the three repositories of the utility pages on the application's client and change bus.
 */
#include "features/utilities/utilities_area.h"

#include "shell/app_context.h"

namespace orvane {

UtilitiesArea::UtilitiesArea(AppContext &app)
    : utilities(app.client(), app.bus())
    , firm(app.client(), app.bus())
    , items(app.client(), app.bus())
{ }

} // namespace orvane

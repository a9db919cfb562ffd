/*
 * Builds the parties and accounting repositories on the application's client and change bus.
 */
#include "features/parties/parties_area.h"

#include "shell/app_context.h"

namespace orvane {

PartiesArea::PartiesArea(AppContext &app)
    : parties(app.client(), app.bus())
    , accounting(app.client(), app.bus())
{ }

} // namespace orvane

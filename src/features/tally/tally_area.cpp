/*
 * Builds the Tally repository on the application's client.
 */
#include "features/tally/tally_area.h"

#include "shell/app_context.h"

namespace orvane {

TallyArea::TallyArea(AppContext &app)
    : repository(app.client())
{ }

} // namespace orvane

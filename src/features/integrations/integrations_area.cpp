/*
 * Builds the shared integrations repository from the app's client and bus.
 */
#include "features/integrations/integrations_area.h"

#include "shell/app_context.h"

namespace orvane {

IntegrationsArea::IntegrationsArea(AppContext &app)
    : integrations(app.client(), app.bus())
{ }

} // namespace orvane

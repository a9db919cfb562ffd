/*
 * Builds the firm repository from the app context's client and bus.
 */
#include "features/settings/settings_area.h"

#include "shell/app_context.h"

namespace orvane {

SettingsArea::SettingsArea(AppContext &app)
    : firm(app.client(), app.bus())
{ }

} // namespace orvane

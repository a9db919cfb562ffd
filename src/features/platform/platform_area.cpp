/*
 * Builds the console's shared repository on the application's client.
 */
#include "features/platform/platform_area.h"

#include "shell/app_context.h"

namespace orvane {

PlatformArea::PlatformArea(AppContext &app)
    : platform(app.client())
{ }

} // namespace orvane

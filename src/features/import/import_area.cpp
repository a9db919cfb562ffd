/*
 * Builds the shared items repository from the application's client and bus.
 */
#include "features/import/import_area.h"

#include "shell/app_context.h"

namespace orvane {

ImportArea::ImportArea(AppContext &app)
    : items(app.client(), app.bus())
{ }

} // namespace orvane

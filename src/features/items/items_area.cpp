/*
 * Connects both repositories to the app's client, items also to its bus.
 */
#include "features/items/items_area.h"

#include "shell/app_context.h"

namespace orvane {

ItemsArea::ItemsArea(AppContext &app)
    : items(app.client(), app.bus())
    , files(app.client())
{ }

} // namespace orvane

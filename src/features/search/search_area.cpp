/*
 * Builds the search repository from the app context's client and bus.
 */
#include "features/search/search_area.h"

#include "shell/app_context.h"

namespace orvane {

SearchArea::SearchArea(AppContext &app)
    : utilities(app.client(), app.bus())
{ }

} // namespace orvane

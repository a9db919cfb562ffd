/*
 * Builds the items repository on the application's client and change bus.
 */
#include "features/stock/stock_area.h"

#include "shell/app_context.h"

namespace orvane {

StockArea::StockArea(AppContext &app)
    : items(app.client(), app.bus())
{ }

} // namespace orvane

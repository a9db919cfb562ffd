/*
 * Hands the app's client and bus to each of the till's three repositories.
 */
#include "features/pos/pos_area.h"

#include "shell/app_context.h"

namespace orvane {

PosArea::PosArea(AppContext &app)
    : invoices(app.client(), app.bus())
    , items(app.client(), app.bus())
    , cashBank(app.client(), app.bus())
{ }

} // namespace orvane

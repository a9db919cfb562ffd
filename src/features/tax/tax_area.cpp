/*
 * Wires the tax statements repository to the app's client and bus.
 */
#include "features/tax/tax_area.h"

#include "shell/app_context.h"

namespace orvane {

TaxArea::TaxArea(AppContext &app)
    : statements(app.client(), app.bus())
{ }

} // namespace orvane

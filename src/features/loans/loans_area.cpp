/*
 * Builds the loans page's repositories on the application's client and change bus.
 */
#include "features/loans/loans_area.h"

#include "shell/app_context.h"

namespace orvane {

LoansArea::LoansArea(AppContext &app)
    : loans(app.client(), app.bus())
    , cashBank(app.client(), app.bus())
{ }

} // namespace orvane

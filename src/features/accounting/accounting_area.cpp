/*
 * Hands both repositories the client and the bus the app context gives out.
 */
#include "features/accounting/accounting_area.h"

#include "shell/app_context.h"

namespace orvane {

AccountingArea::AccountingArea(AppContext &app)
    : accounting(app.client(), app.bus())
    , cashBank(app.client(), app.bus())
{ }

} // namespace orvane

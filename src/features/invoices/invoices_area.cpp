/*
 * Builds every repository on the application's client; all but the files repository are also given
 * its change bus.
 */
#include "features/invoices/invoices_area.h"

#include "shell/app_context.h"

namespace orvane {

InvoicesArea::InvoicesArea(AppContext &app)
    : invoices(app.client(), app.bus())
    , parties(app.client(), app.bus())
    , items(app.client(), app.bus())
    , cashBank(app.client(), app.bus())
    , firm(app.client(), app.bus())
    , accounting(app.client(), app.bus())
    , files(app.client())
{ }

} // namespace orvane

/*
 * Builds both company repositories from the application's single client.
 */
#include "features/company/company_area.h"

#include "shell/app_context.h"

namespace orvane {

CompanyArea::CompanyArea(AppContext &app)
    : firm(app.client(), app.bus())
    , files(app.client())
{ }

} // namespace orvane

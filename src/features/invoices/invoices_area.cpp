#include "features/invoices/invoices_area.h"

#include "shell/app_context.h"

namespace orvane {

InvoicesArea::InvoicesArea(AppContext &app)
    : invoices(app.client(), app.bus())
{ }

} // namespace orvane

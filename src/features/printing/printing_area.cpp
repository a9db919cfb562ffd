#include "features/printing/printing_area.h"

#include "shell/app_context.h"

namespace orvane {

PrintingArea::PrintingArea(AppContext &app)
    : invoices(app.client(), app.bus())
    , firm(app.client(), app.bus())
    , files(app.client())
    , parties(app.client(), app.bus())
    , accounting(app.client(), app.bus())
    , payments(app.client(), app.bus())
{ }

PrintSources PrintingArea::sources()
{
    return {&invoices, &firm, &files, &parties, &accounting, &payments};
}

} // namespace orvane

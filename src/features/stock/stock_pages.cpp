/*
 * Describes the stores page and moves that description into the page registry. The factory in it
 * builds a screen from the application context that comes with each request.
 */
#include "features/stock/stock_pages.h"

#include "data/models/firm_settings.h"
#include "features/stock/godowns_screen.h"
#include "features/stock/stock_area.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

using namespace Qt::StringLiterals;

namespace orvane {

void registerStockPages(PageRegistry &pages)
{
    PageSpec godowns;
    godowns.pattern = u"/godowns"_s;
    godowns.title = u"Godowns"_s;
    godowns.inShell = true;
    godowns.access = RouteAccess::notSalesman;
    godowns.sidebar = {SidebarEntry {u"Utilities"_s, u"wrench"_s, u"Godowns"_s, 1000 + 4, QString(),
                                     [](const FirmSettings &s) {
                                         return s.godownsEnabled;
                                     }}};
    // The screen keeps a pointer to the repository inside StockArea, so the area must outlive each
    // screen built here.
    godowns.factory = [](const PageRequest &r) -> QWidget * {
        return new GodownsScreen(r.app.area<StockArea>().items, r.app.bus(), r.app.dialogs(), r.app.firm());
    };
    pages.add(std::move(godowns));
}

} // namespace orvane

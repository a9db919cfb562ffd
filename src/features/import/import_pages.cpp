/*
 * Registers the two import pages and the export page with the page registry. Both imports are
 * built by one helper and differ only in pattern, key, sidebar position and spec; screens are made
 * later, when a page's factory runs with a request.
 */
#include "features/import/import_pages.h"

#include "features/import/export_items_screen.h"
#include "features/import/import_area.h"
#include "features/import/import_screen.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

SidebarEntry utility(int position, const QString &title)
{
    // Positions 2, 3 and 9 become 1002, 1003 and 1009, so a new utility page needs a number of its
    // own to keep a distinct place.
    return {u"Utilities"_s, u"wrench"_s, title, 1000 + position};
}

PageSpec importPage(const QString &pattern, const QString &key, int position, const ImportSpec &spec)
{
    PageSpec page;
    page.pattern = pattern;
    page.title = spec.title;
    page.key = pageKeyFixed(key);
    page.access = RouteAccess::notSalesman;
    page.inShell = true;
    page.sidebar = {utility(position, spec.title)};
    // The factory keeps a reference to the spec, and the screen's cubit a pointer, so the spec
    // must outlive both: never pass a temporary.
    page.factory = [&spec](const PageRequest &r) -> QWidget * {
        return new ImportScreen(r.app.client(), r.app.bus(), r.app.dialogs(), spec);
    };
    return page;
}

} // namespace

void registerImportPages(PageRegistry &pages)
{
    pages.add(importPage(u"/import-items"_s, u"items"_s, 2, itemImportSpec()));
    pages.add(importPage(u"/import-parties"_s, u"parties"_s, 3, partyImportSpec()));

    PageSpec exportItems;
    exportItems.pattern = u"/export-items"_s;
    exportItems.title = u"Export Items"_s;
    exportItems.access = RouteAccess::notSalesman;
    exportItems.inShell = true;
    exportItems.sidebar = {utility(9, u"Export Items"_s)};
    // Captures nothing: the items object and the dialogs come from the request's app each time the
    // factory runs.
    exportItems.factory = [](const PageRequest &r) -> QWidget * {
        return new ExportItemsScreen(r.app.area<ImportArea>().items, r.app.dialogs());
    };
    pages.add(std::move(exportItems));
}

} // namespace orvane

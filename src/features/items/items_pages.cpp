/*
 * Registers the "/items" page and gathers what its screen needs from the app: repositories, bus,
 * dialogs, firm, keyboard and catalog. Inside a firm's shell the catalog comes from the shell's
 * holders; elsewhere one is made for the screen alone.
 */
#include "features/items/items_pages.h"

#include "features/items/catalog_cubit.h"
#include "features/items/items_area.h"
#include "features/items/items_screen.h"
#include "session/auth_bloc.h"
#include "shell/app_context.h"
#include "shell/firm_holders.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The signed-in firm's catalog: the shell's, made and loaded on the first ask.
std::shared_ptr<CatalogCubit> catalogFor(const PageRequest &r, ItemsArea &area)
{
    const auto make = [&area, &r] {
        auto catalog = std::make_shared<CatalogCubit>(area.items, r.app.bus());
        // Loading goes on after the task is dropped, so the catalog is handed out before its data
        // has arrived.
        auto task = catalog->load();
        Q_UNUSED(task);
        return catalog;
    };
    if (r.firmHolders)
        return r.firmHolders->get<CatalogCubit>(make);
    return make();
}

} // namespace

void registerItemsPages(PageRegistry &pages)
{
    PageSpec items;
    items.pattern = u"/items"_s;
    items.title = u"Items"_s;
    items.inShell = true;
    items.key = pageKeyByQuery(u"items-"_s, u"open"_s);
    items.sidebar = {SidebarEntry {u"Items"_s, u"box"_s, QString(), 300}};
    items.factory = [](const PageRequest &r) -> QWidget * {
        ItemsArea &area = r.app.area<ItemsArea>();
        ItemsServices services;
        services.items = &area.items;
        services.files = &area.files;
        services.bus = &r.app.bus();
        services.dialogs = &r.app.dialogs();
        services.catalog = catalogFor(r, area);
        services.firm = r.app.firm();
        services.keyboard = r.app.keyboard();
        // Without a session or a signed-in user the pointer is null and the salesman flag stays
        // false.
        const AppUser *user = r.app.session() ? r.app.session()->state().currentUser() : nullptr;
        services.salesman = user && user->isSalesman();
        auto *screen =
            new ItemsScreen(services, r.match.queryValue(u"open"_s), r.match.queryValue(u"type"_s));
        if (!r.firmHolders) {
            // Outside a firm's shell the catalog is the screen's own.
            std::shared_ptr<CatalogCubit> own = services.catalog;
            // The captured pointer keeps the catalog alive until the screen is destroyed, then
            // closes it. A catalog from the shell's holders must not be closed here, because it
            // can outlast this screen.
            QObject::connect(screen, &QObject::destroyed, [own] { own->close(); });
        }
        return screen;
    };
    pages.add(std::move(items));
}

} // namespace orvane

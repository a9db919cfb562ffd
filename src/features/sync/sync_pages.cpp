/*
 * Adds the sync page to the registry, marked as inside the shell. The factory gives each new
 * screen the sync cubit from the application context.
 */
#include "features/sync/sync_pages.h"

#include "features/sync/sync_screen.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

namespace orvane {

void registerSyncPages(PageRegistry &pages)
{
    PageSpec sync;
    sync.pattern = QStringLiteral("/sync");
    sync.title = QStringLiteral("Sync");
    sync.inShell = true;
    sync.factory = [](const PageRequest &r) -> QWidget * {
        return new SyncScreen(r.app.sync());
    };
    pages.add(std::move(sync));
}

} // namespace orvane

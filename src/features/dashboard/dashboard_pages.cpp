/*
 * Registers the home page at "/" with its sidebar entry. The factory builds a new screen from the
 * app's shared services for each request it is given.
 */
#include "features/dashboard/dashboard_pages.h"

#include "core/routing/router.h"
#include "features/dashboard/dashboard_area.h"
#include "features/dashboard/dashboard_screen.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

namespace orvane {

void registerDashboardPages(PageRegistry &pages)
{
    PageSpec home;
    home.pattern = QStringLiteral("/");
    home.title = QStringLiteral("Dashboard");
    home.inShell = true;
    home.sidebar = {{QStringLiteral("Home"), QStringLiteral("home"), QString(), 100}};
    home.factory = [](const PageRequest &r) -> QWidget * {
        auto *screen = new DashboardScreen(r.app.area<DashboardArea>().dashboard, r.app.bus(),
                                           r.app.session(), r.app.firm(), r.go);
        // After this step, as the app bar's "Add Sale" opens it.
        screen->setPush([router = &r.router](const QString &location) {
            // Queued, so the push runs from the event loop once the key handler has returned. The
            // router is also the context object, so the call is dropped if the router is destroyed
            // first.
            QMetaObject::invokeMethod(
                router, [router, location] { router->push(location); }, Qt::QueuedConnection);
        });
        return screen;
    };
    pages.add(std::move(home));
}

} // namespace orvane

/*
 * Registers the two console pages, both limited to master access and both listed in the sidebar,
 * with factories that build a screen from the request.
 */
#include "features/platform/platform_pages.h"

#include "features/platform/audit_screen.h"
#include "features/platform/platform_area.h"
#include "features/platform/platform_screen.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

namespace orvane {

void registerPlatformPages(PageRegistry &pages)
{
    PageSpec businesses;
    businesses.pattern = QStringLiteral("/platform");
    businesses.title = QStringLiteral("Businesses");
    businesses.access = RouteAccess::master;
    businesses.inShell = true;
    businesses.sidebar = {{QStringLiteral("Businesses"), QStringLiteral("apartment"), {}, 10}};
    // The screen keeps the address of the repository it gets here, so the area must outlive the
    // page.
    businesses.factory = [](const PageRequest &r) -> QWidget * {
        return new PlatformScreen(r.app.area<PlatformArea>().platform, r.app.auth(), r.router);
    };
    pages.add(std::move(businesses));

    PageSpec audit;
    audit.pattern = QStringLiteral("/platform-audit");
    audit.title = QStringLiteral("Audit log");
    // The key uses the same `firm` parameter that the factory below hands to the screen.
    audit.key = pageKeyByQuery(QStringLiteral("audit-"), QStringLiteral("firm"));
    audit.access = RouteAccess::master;
    audit.inShell = true;
    audit.sidebar = {{QStringLiteral("Audit log"), QStringLiteral("history"), {}, 20}};
    // For `/platform-audit?firm=7` the business id passed on is `7`; the `name` that the console's
    // history link may add is not passed here.
    audit.factory = [](const PageRequest &r) -> QWidget * {
        return new AuditScreen(r.app.area<PlatformArea>().platform,
                               r.match.queryValue(QStringLiteral("firm")), r.router);
    };
    pages.add(std::move(audit));
}

} // namespace orvane

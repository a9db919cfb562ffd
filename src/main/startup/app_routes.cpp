/*
 * Hands the registered pages to the router as its routes.
 */
#include "main/startup/app_routes.h"

#include "main/startup/app_pages.h"
#include "shell/page_registry.h"

namespace orvane {

QList<Route> appRoutes()
{
    return appPages().routes();
}

} // namespace orvane

/*
 * Tests a user against an access level; the restricted levels check for a null user first, and a
 * value outside the enum is refused.
 */
#include "shell/route_access.h"

#include "data/models/app_user.h"

namespace orvane {

bool accessAllows(RouteAccess access, const AppUser *user)
{
    switch (access) {
    case RouteAccess::everyone:
        return true;
    case RouteAccess::notSalesman:
        return user && !user->isSalesman();
    case RouteAccess::admins:
        return user && user->isAdmin();
    case RouteAccess::master:
        return user && user->master;
    }
    return false;
}

} // namespace orvane

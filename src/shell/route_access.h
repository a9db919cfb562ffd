#pragma once

namespace orvane {

struct AppUser;

// Who may open a page. The sidebar lists only what a user may open and the router sends a user who types
// any other location to "/". Each page declares its own in its page spec.
enum class RouteAccess {
    everyone, // every signed-in user of a firm
    notSalesman, // owners, admins and accountants
    admins, // owners and admins
    master, // the service's master administrator only
};

// Whether `user` may hold `access`. No user holds nothing but `everyone`.
bool accessAllows(RouteAccess access, const AppUser *user);

} // namespace orvane

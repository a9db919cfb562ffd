#pragma once

#include <QList>
#include <QString>

namespace orvane {

struct AppUser;

// Who may open the pages under a path. The sidebar lists only what a user may open and the router sends a
// user who types any other location to "/".
enum class RouteAccess {
    everyone, // every signed-in user of a firm
    notSalesman, // owners, admins and accountants
    admins, // owners and admins
    master, // the service's master administrator only
};

struct RouteAccessRule
{
    QString path; // the rule covers this path and every path below it ("/reports" covers "/reports/7")
    RouteAccess access;
};

// The paths whose pages are not open to every user of a firm; every other path is.
const QList<RouteAccessRule> &routeAccessTable();

// One tab of the settings screen with who may open it.
struct SettingsTab
{
    QString key;
    QString title;
    RouteAccess access;
};

// The settings tabs in the order the sidebar lists them.
const QList<SettingsTab> &settingsTabs();

// Whether `user` may hold `access`. No user holds nothing but `everyone`.
bool accessAllows(RouteAccess access, const AppUser *user);

// Whether `user` may open `location` (a path with an optional query). The master administrator is confined
// separately (masterRedirect); for everybody else the table above decides, and on "/settings" the tab.
bool routeAllowedFor(const AppUser *user, const QString &location);

} // namespace orvane

#pragma once

#include "core/routing/route.h"
#include "shell/route_access.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace orvane {

class AppContext;
class FirmHolders;
class Router;
struct FirmSettings;

// What a page's factory is handed when the router shows its page.
struct PageRequest
{
    const RouteMatch &match;
    AppContext &app;
    Router &router;
    // Navigates once the current step is over, so a page never deletes itself inside its own handler.
    std::function<void(const QString &)> go;
    // The holders of the signed-in firm's shell (pages inside the shell only; null elsewhere).
    FirmHolders *firmHolders = nullptr;
};

// One entry of the sidebar. Sections come in the order of their first entry, leaves in their own order; a
// section whose every leaf is hidden or refused is not shown.
struct SidebarEntry
{
    QString section; // "Sale"
    QString icon; // the section's icon ("receipt")
    QString title; // the leaf's title; empty: the entry is the whole section, a link ("Home")
    int order = 0;
    QString location; // where it leads; empty: the page's pattern
    // Whether the firm's settings show it; none: always.
    std::function<bool(const FirmSettings &)> shownWhen;
};

// A page whose access depends on one query value (the tabs of the settings page).
struct QueryAccess
{
    QString name; // "tab"
    QString fallback; // the value when the query has none
    QList<std::pair<QString, RouteAccess>> values; // any other value: the page's own access
};

// Everything the program knows of one page: where it is, who may open it, where the sidebar lists it and
// how it is made. Each feature area declares its pages in its own `<area>_pages.cpp`.
struct PageSpec
{
    QString pattern; // "/sale-invoices/:id/edit"; ":name" is one segment, a final "*" the rest
    QString title; // the page as its user sees it named; the placeholder page shows it
    // Page identity: a page is built again when its key changes; none: the pattern.
    std::function<QString(const RouteMatch &)> key;
    RouteAccess access = RouteAccess::everyone;
    std::optional<QueryAccess> queryAccess;
    bool inShell = false; // inside the app shell, or full-screen
    bool openToMaster = false; // the master administrator, kept to the master's pages, may open it too
    bool signIn = false; // a sign-in page: all a signed-out user may open, and nothing for a signed-in one
    std::optional<QString> redirectTo; // a pattern with no page of its own sends the navigation here
    QList<SidebarEntry> sidebar;
    // Makes the page; none: the placeholder page with the title.
    std::function<QWidget *(const PageRequest &)> factory;
};

} // namespace orvane

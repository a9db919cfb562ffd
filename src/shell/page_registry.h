#pragma once

#include "shell/page_spec.h"

#include <QList>

namespace orvane {

struct AppUser;

// The pages of the program, as the feature areas registered them: the router's table, the access rule of
// the redirect, the sidebar and the placeholder titles are all read from here.
class PageRegistry
{
public:
    // Adds a page; a pattern registered twice is a programming error (std::logic_error).
    void add(PageSpec spec);

    const QList<PageSpec> &pages() const { return m_pages; }
    // The page registered under `pattern`, or null.
    const PageSpec *find(const QString &pattern) const;
    // The page that shows `location` (path and query), or null.
    const PageSpec *pageAt(const QString &location) const;

    // The router's table, in the order of registration.
    QList<Route> routes() const;

    // Whether `user` (none: nobody) may open `location`. A location no page shows is not refused here (the
    // router shows its error page). The master administrator is confined separately (masterRedirect).
    bool allows(const AppUser *user, const QString &location) const;
    // The access that rules `location` on `page` (the query value's, where the page has one).
    static RouteAccess accessAt(const PageSpec &page, const QString &location);

private:
    QList<PageSpec> m_pages;
};

} // namespace orvane

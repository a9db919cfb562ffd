/*
 * Keeps the registered pages in one list and answers look-ups from it by linear search. An exact
 * pattern finds a page through find(), a real location through pageAt(), and allows() chains
 * pageAt(), accessAt() and accessAllows() into one answer.
 */
#include "shell/page_registry.h"

#include "core/routing/location.h"

#include <stdexcept>

namespace orvane {

void PageRegistry::add(PageSpec spec)
{
    if (find(spec.pattern))
        throw std::logic_error("a page is registered twice under " + spec.pattern.toStdString());
    m_pages.append(std::move(spec));
}

const PageSpec *PageRegistry::find(const QString &pattern) const
{
    // The pointer leads into m_pages, so a later add() may leave it dangling.
    for (const PageSpec &page : m_pages) {
        if (page.pattern == pattern)
            return &page;
    }
    return nullptr;
}

QList<Route> PageRegistry::routes() const
{
    QList<Route> routes;
    routes.reserve(m_pages.size());
    for (const PageSpec &page : m_pages) {
        Route r;
        r.pattern = page.pattern;
        r.inShell = page.inShell;
        r.key = page.key;
        r.redirectTo = page.redirectTo;
        routes.append(std::move(r));
    }
    return routes;
}

const PageSpec *PageRegistry::pageAt(const QString &location) const
{
    const Location loc = Location::parse(location);
    // The first registered match wins, so where patterns overlap the order of registration
    // decides.
    for (const PageSpec &page : m_pages) {
        Route r;
        r.pattern = page.pattern;
        if (r.match(loc))
            return &page;
    }
    return nullptr;
}

RouteAccess PageRegistry::accessAt(const PageSpec &page, const QString &location)
{
    if (page.queryAccess) {
        const QueryAccess &q = *page.queryAccess;
        const QString value = Location::parse(location).queryValue(q.name).value_or(q.fallback);
        // A query without the name is looked up by the fallback; an unlisted value drops through
        // to the page's own access.
        for (const auto &[known, access] : q.values) {
            if (known == value)
                return access;
        }
    }
    return page.access;
}

bool PageRegistry::allows(const AppUser *user, const QString &location) const
{
    const PageSpec *page = pageAt(location);
    return !page || accessAllows(accessAt(*page, location), user);
}

} // namespace orvane

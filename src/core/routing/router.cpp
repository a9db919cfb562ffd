#include "core/routing/router.h"

namespace orvane {

Router::Router(QList<Route> routes, Redirect redirect, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
{
    for (Route &r : m_routes) {
        if (r.name.isEmpty())
            r.name = r.pattern;
    }
}

std::optional<std::pair<const Route *, RouteMatch>> Router::find(const Location &location) const
{
    for (const Route &r : m_routes) {
        if (auto m = r.match(location))
            return std::make_pair(&r, std::move(*m));
    }
    return std::nullopt;
}

Router::Entry Router::resolve(const QString &location) const
{
    Entry entry;
    entry.requested = location;
    QString at = location;
    for (int redirects = 0;; ++redirects) {
        if (redirects > maxRedirects) {
            entry.error = QStringLiteral("Too many redirects for ") + location;
            return entry;
        }
        const Location loc = Location::parse(at);
        auto found = find(loc);
        if (!found) {
            entry.error = QStringLiteral("No page at ") + loc.toString();
            return entry;
        }
        const auto &[route, match] = *found;
        if (route->redirectTo) {
            at = *route->redirectTo;
            continue;
        }
        if (m_redirect) {
            const std::optional<QString> next = m_redirect(match);
            if (next && Location::parse(*next).toString() != loc.toString()) {
                at = *next;
                continue;
            }
        }
        entry.route = route;
        entry.key = route->keyFor(match);
        entry.match = match;
        return entry;
    }
}

void Router::go(const QString &location)
{
    m_stack = {resolve(location)};
    Q_EMIT changed();
}

void Router::push(const QString &location)
{
    m_stack.append(resolve(location));
    Q_EMIT changed();
}

bool Router::pop()
{
    if (m_stack.size() <= 1)
        return false;
    m_stack.removeLast();
    Q_EMIT changed();
    return true;
}

void Router::refresh()
{
    if (m_stack.isEmpty())
        return;
    const QString here = currentLocation();
    Entry next = resolve(here);
    if (next.key == current().key && next.match && current().match
        && next.match->fullLocation() == current().match->fullLocation())
        return;
    m_stack = {std::move(next)};
    Q_EMIT changed();
}

const Router::Entry &Router::current() const
{
    static const Entry none;
    return m_stack.isEmpty() ? none : m_stack.constLast();
}

QString Router::currentLocation() const
{
    const Entry &e = current();
    if (e.match)
        return e.match->fullLocation();
    return e.requested;
}

} // namespace orvane

/*
 * Turns requested locations into stack entries and changes the page stack with them. resolve()
 * follows the redirects to a page entry or an error entry without touching the stack. go(),
 * replace() and pop() pass through leaveThen(), so their change may happen after the call has
 * returned; push() and refresh() act at once. changed() is emitted once the stack holds its new
 * content, so listeners can read it.
 */
#include "core/routing/router.h"

namespace orvane {

Router::Router(QList<Route> routes, Redirect redirect, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
{
    // Done before any key is made: keyFor() puts the name in front of a route's own key text, so
    // two unnamed routes would otherwise share keys such as "#7".
    for (Route &r : m_routes) {
        if (r.name.isEmpty())
            r.name = r.pattern;
    }
}

std::optional<std::pair<const Route *, RouteMatch>> Router::find(const Location &location) const
{
    // The first match wins, so a specific pattern must stand before a wider one. The pointer
    // returned, which entries keep, points into m_routes, so that list must not change afterwards.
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
        // With a limit of 5, the first location and five redirect targets are looked up; a sixth
        // redirect ends here.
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
            // A rule that answers with the location already reached counts as staying; otherwise
            // it would redirect to itself until the limit.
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

void Router::setLeaveCheck(LeaveCheck check)
{
    if (!m_stack.isEmpty())
        m_stack.last().leaveCheck = std::move(check);
}

void Router::leaveThen(qsizetype count, std::function<void()> then, bool keepTop)
{
    const qsizetype depth = m_stack.size();
    const QString top = currentLocation();
    // With three pages and a count of 3, this asks indexes 2, 1, 0, or just 1, 0 with keepTop. A
    // count of 1 with keepTop asks nobody.
    for (qsizetype i = m_stack.size() - 1 - (keepTop ? 1 : 0); i >= 0 && i >= m_stack.size() - count; --i) {
        if (!m_stack.at(i).leaveCheck)
            continue;
        // Asked again for the pages below once this one let go; a stack changed meanwhile is not left.
        LeaveCheck check = m_stack.at(i).leaveCheck;
        // Works on a copy, because the callback clears the entry's own check, possibly while that
        // check is still running. Clearing it lets the repeated walk pass this page and reach the
        // next one below.
        check([this, depth, top, i, count, keepTop, then = std::move(then)]() mutable {
            if (m_stack.size() != depth || currentLocation() != top)
                return;
            m_stack[i].leaveCheck = nullptr;
            leaveThen(count, std::move(then), keepTop);
        });
        return;
    }
    then();
}

bool Router::keepsTop(const QString &location) const
{
    if (m_stack.isEmpty() || !current().match)
        return false;
    const auto found = find(Location::parse(location));
    // Looks only at the route table, not at the redirect rule, which is why keepCheck() compares
    // the keys again after resolving.
    return found && !found->first->redirectTo && found->first->keyFor(found->second) == current().key;
}

void Router::keepCheck(Entry &next) const
{
    if (next.match && next.key == current().key)
        next.leaveCheck = current().leaveCheck;
}

void Router::go(const QString &location)
{
    const bool keepTop = keepsTop(location);
    leaveThen(
        m_stack.size(),
        [this, location, keepTop] {
            // Resolved only once the pages have let go, so the redirect rule answers for that
            // moment. keepCheck() reads the current top and must run before the stack is replaced.
            Entry next = resolve(location);
            if (keepTop)
                keepCheck(next);
            m_stack = {std::move(next)};
            Q_EMIT changed();
        },
        keepTop);
}

void Router::push(const QString &location)
{
    m_stack.append(resolve(location));
    Q_EMIT changed();
}

void Router::replace(const QString &location)
{
    if (m_stack.isEmpty()) {
        go(location);
        return;
    }
    const bool keepTop = keepsTop(location);
    leaveThen(
        1,
        [this, location, keepTop] {
            Entry next = resolve(location);
            if (keepTop)
                keepCheck(next);
            m_stack.last() = std::move(next);
            Q_EMIT changed();
        },
        keepTop);
}

bool Router::pop()
{
    if (m_stack.size() <= 1)
        return false;
    leaveThen(1, [this] {
        m_stack.removeLast();
        Q_EMIT changed();
    });
    // True means the request was taken up; the page may still be there, waiting for its leave
    // check.
    return true;
}

namespace {

// Whether two resolutions show the same page: the same route and location, or the same error page.
bool samePage(const Router::Entry &a, const Router::Entry &b)
{
    if (a.match.has_value() != b.match.has_value())
        return false;
    if (!a.match)
        return a.requested == b.requested && a.error == b.error;
    return a.key == b.key && a.match->fullLocation() == b.match->fullLocation();
}

QString locationOf(const Router::Entry &e)
{
    return e.match ? e.match->fullLocation() : e.requested;
}

} // namespace

void Router::refresh()
{
    if (m_stack.isEmpty())
        return;
    Entry next = resolve(currentLocation());
    if (!samePage(next, current())) {
        m_stack = {std::move(next)};
        Q_EMIT changed();
        return;
    }
    // The page shown stays, and so do the pages under it, except those the redirect now sends elsewhere
    // (a page the new role may not open): going back never lands on them.
    QList<Entry> kept;
    for (qsizetype i = 0; i + 1 < m_stack.size(); ++i) {
        // The old entry is kept, not the new resolution, so its leave check survives. If B in A,
        // B, C is now redirected, A, C remains.
        if (samePage(resolve(locationOf(m_stack.at(i))), m_stack.at(i)))
            kept.append(m_stack.at(i));
    }
    if (kept.size() == m_stack.size() - 1)
        return;
    kept.append(m_stack.constLast());
    m_stack = std::move(kept);
    Q_EMIT changed();
}

const Router::Entry &Router::current() const
{
    // One shared empty entry, so the reference stays valid with no pages; its location is then an
    // empty string.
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

#include "moc_router.cpp"

#pragma once

#include "core/routing/route.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace orvane {

// The program's router: maps locations to routes, runs the redirect rule before any page of a navigation is
// shown (and again on refresh, when the session changes), and keeps the stack of pages. At most five
// redirects are followed for one navigation; a location that matches no route, or one that needs more
// redirects, ends on the error page.
class Router : public QObject
{
    Q_OBJECT

public:
    // Given the matched location, returns where to go instead, or none to stay.
    using Redirect = std::function<std::optional<QString>(const RouteMatch &)>;

    // Asked before a page holding unsaved work is left: calls `leave` to go on (at once, or after asking its
    // user), or drops it to stay.
    using LeaveCheck = std::function<void(std::function<void()> leave)>;

    static constexpr int maxRedirects = 5;

    Router(QList<Route> routes, Redirect redirect, QObject *parent = nullptr);

    // Replaces the whole stack with `location` (after redirects), once the pages left have let go. Another
    // location of the page on top (another tab of it) does not leave that page: it is not asked.
    void go(const QString &location);
    // Puts `location` (after redirects) over the current page.
    void push(const QString &location);
    // Puts `location` (after redirects) in place of the top page, once that page has let go; the pages under
    // it stay, and are not asked.
    void replace(const QString &location);
    // Removes the top page, once it has let go; false when only one page is left.
    bool pop();
    // The page on top asks `check` before go() or pop() take it away (a page pushed above keeps it, and it
    // asks again once back on top). It goes with the page. A refresh (the session changed) does not ask.
    void setLeaveCheck(LeaveCheck check);
    bool canPop() const { return m_stack.size() > 1; }
    // Re-runs the redirect for the current location; a different answer replaces the stack. When the page
    // shown stays, the stack stays, less the pages under it that the redirect now sends elsewhere.
    void refresh();

    struct Entry
    {
        std::optional<RouteMatch> match; // none on the error page
        const Route *route = nullptr;
        QString key; // page identity
        QString error; // why the error page is shown
        QString requested; // the location asked for
        LeaveCheck leaveCheck; // none: the page is left without asking
    };

    const Entry &current() const;
    const QList<Entry> &stack() const { return m_stack; }
    QString currentLocation() const;
    const QList<Route> &routes() const { return m_routes; }

    // Works out where `location` ends after redirects, without navigating.
    Entry resolve(const QString &location) const;

Q_SIGNALS:
    void changed();

private:
    // Runs `then` once every page among the top `count` has let go (the top one first); with `keepTop` the
    // top page stays and is not asked.
    void leaveThen(qsizetype count, std::function<void()> then, bool keepTop = false);
    // Whether `location`, as asked, is another location of the page on top (the same route and key): that
    // page stays, and with it its leave check (kept on `next`, the location resolved, when it still is).
    bool keepsTop(const QString &location) const;
    void keepCheck(Entry &next) const;
    std::optional<std::pair<const Route *, RouteMatch>> find(const Location &location) const;

    QList<Route> m_routes;
    Redirect m_redirect;
    QList<Entry> m_stack;
};

} // namespace orvane

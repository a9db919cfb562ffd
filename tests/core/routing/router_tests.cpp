/*
 * Follows a location string until it becomes a page on the router's stack. A location is parsed,
 * matched against route patterns, passed through redirects and stored as a stack entry, whose key
 * tells whether two locations are the same page. The matching and location tests work without a
 * router; the later ones build one over the table from sampleRoutes() and pass a redirect callback
 * or nullptr. Some callbacks capture test variables by reference, so a test steers the router by
 * changing those between calls.
 */
#include "core/routing/router.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

// Tests rely on what the table lacks as well as on what it holds: /nowhere and /no-such-page must
// keep matching nothing, and /items and /settings must stay without a key function.
QList<Route> sampleRoutes()
{
    QList<Route> routes;
    routes.append(Route {.pattern = QStringLiteral("/")});
    routes.append(Route {.pattern = QStringLiteral("/login")});
    // Without a from value the optional is empty, and the page key then ends in null, so a blank
    // new invoice still has a key of its own.
    routes.append(Route {.pattern = QStringLiteral("/sale-invoices/new"), .key = [](const RouteMatch &m) {
                             return keyPart(m.queryValue(QStringLiteral("from")));
                         }});
    routes.append(
        Route {.pattern = QStringLiteral("/sale-invoices/:id/edit"), .key = [](const RouteMatch &m) {
                   return m.param(QStringLiteral("id"));
               }});
    routes.append(Route {.pattern = QStringLiteral("/items"), .inShell = true});
    routes.append(Route {.pattern = QStringLiteral("/tally")});
    routes.last().redirectTo = QStringLiteral("/settings?tab=tally");
    routes.append(Route {.name = QStringLiteral("tally-any"), .pattern = QStringLiteral("/tally/*")});
    routes.last().redirectTo = QStringLiteral("/settings?tab=tally");
    routes.append(Route {.pattern = QStringLiteral("/settings")});
    routes.append(Route {.pattern = QStringLiteral("/loop/:n")});
    return routes;
}

// --- matching --------------------------------------------------------------------------------------

struct MatchCase
{
    // Becomes part of the generated test name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    const char *pattern;
    const char *location;
    bool matches;
    const char *param; // "name=value" or ""
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// MatchCase. Without it a failing case is printed as raw bytes.
void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class RouteMatching : public ::testing::TestWithParam<MatchCase>
{ };

TEST_P(RouteMatching, MatchesPathsAndReadsParameters)
{
    const MatchCase &c = GetParam();
    Route r {.pattern = QString::fromUtf8(c.pattern)};
    const auto m = r.match(Location::parse(QString::fromUtf8(c.location)));
    ASSERT_EQ(m.has_value(), c.matches);
    if (m && *c.param) {
        // "id=42" splits into id and 42. An expected value with an equals sign of its own would be
        // cut short at that sign.
        const QStringList kv = QString::fromUtf8(c.param).split(QLatin1Char('='));
        EXPECT_EQ(m->param(kv.at(0)), kv.at(1));
    }
}

// Segment count matters: /sale-invoices/42 has two segments against the pattern's three and fails,
// and /items/5 has one too many, yet a trailing slash adds none. The wildcard accepts no further
// segment as well as several. Parameters are compared after decoding, so a%20b reads as "a b".
INSTANTIATE_TEST_SUITE_P(
    Table, RouteMatching,
    ::testing::Values(MatchCase {"Root", "/", "/", true, ""},
                      MatchCase {"RootIsNotItems", "/", "/items", false, ""},
                      MatchCase {"Param", "/sale-invoices/:id/edit", "/sale-invoices/42/edit", true, "id=42"},
                      MatchCase {"EncodedParam", "/reports/:id", "/reports/a%20b", true, "id=a b"},
                      MatchCase {"QueryIgnoredForMatch", "/items", "/items?open=5", true, ""},
                      MatchCase {"TooShort", "/sale-invoices/:id/edit", "/sale-invoices/42", false, ""},
                      MatchCase {"TooLong", "/items", "/items/5", false, ""},
                      MatchCase {"WildcardEmpty", "/tally/*", "/tally/", true, ""},
                      MatchCase {"WildcardDeep", "/tally/*", "/tally/companies/x", true, ""},
                      MatchCase {"TrailingSlash", "/items", "/items/", true, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Locations, SplashFromKeepsTheWholeLocationAsOneValue)
{
    // The inner location has its own ? and &. Left unencoded, &x=1 would end the from value early
    // and become a second value of /splash, which the last check rules out.
    const QString splash = Location::withQueryValue(QStringLiteral("/splash"), QStringLiteral("from"),
                                                    QStringLiteral("/sale-invoices?kind=a&x=1"));
    const Location loc = Location::parse(splash);
    EXPECT_EQ(loc.path, QStringLiteral("/splash"));
    EXPECT_EQ(loc.queryValue(QStringLiteral("from")), QStringLiteral("/sale-invoices?kind=a&x=1"));
    EXPECT_FALSE(loc.queryValue(QStringLiteral("x")).has_value());
}

TEST(Locations, AnIdSegmentSurvivesWhateverItHolds)
{
    Route edit {.pattern = QStringLiteral("/sale-invoices/:id/edit")};
    // Left unencoded, a/b would make four segments where the pattern has three, x?y=1#z would
    // break off into a query and a fragment, and the percent sign in "50% off" would look like the
    // start of an escape.
    for (const QString &id : {QStringLiteral("a/b"), QStringLiteral("x?y=1#z"), QStringLiteral("50% off"),
                              QStringLiteral("plain")}) {
        const QString path =
            Location::withSegments(QStringLiteral("/sale-invoices"), {id, QStringLiteral("edit")});
        const auto m = edit.match(Location::parse(path));
        ASSERT_TRUE(m.has_value()) << path.toStdString();
        EXPECT_EQ(m->param(QStringLiteral("id")), id) << path.toStdString();
    }
}

// --- navigation ------------------------------------------------------------------------------------

TEST(RouterNavigation, RedirectsAreFollowedAndCountedAndUnknownPathsEndOnTheErrorPage)
{
    // Not reset between the three navigations below, so the bound at the end covers the callback
    // runs of the first two as well as the loop.
    int calls = 0;
    Router router(sampleRoutes(), [&](const RouteMatch &m) -> std::optional<QString> {
        ++calls;
        if (m.pattern == QLatin1String("/loop/:n"))
            return QStringLiteral("/loop/") + QString::number(m.param(QStringLiteral("n")).toInt() + 1);
        return std::nullopt;
    });

    router.go(QStringLiteral("/tally/companies"));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/settings?tab=tally"));

    router.go(QStringLiteral("/nowhere"));
    EXPECT_FALSE(router.current().match.has_value());
    EXPECT_FALSE(router.current().error.isEmpty());

    // /loop/0 → 1 → 2 → 3 → 4 → 5 is five redirects and still shows a page only if the sixth stays;
    // here every hop redirects again, so the navigation ends on the error page.
    router.go(QStringLiteral("/loop/0"));
    EXPECT_FALSE(router.current().match.has_value());
    EXPECT_LE(calls, Router::maxRedirects + 2);
}

TEST(RouterNavigation, FiveRedirectsAreAllowedTheSixthIsNot)
{
    // Builds a callback that moves /loop/n on to n + 1 until n reaches last. With last 5, /loop/0
    // takes five redirects and settles on /loop/5; with last 6 it needs a sixth and ends without a
    // match. The value is captured by copy because the parameter is gone once the outer lambda
    // returns.
    auto redirectUpTo = [](int last) {
        return [last](const RouteMatch &m) -> std::optional<QString> {
            if (m.pattern != QLatin1String("/loop/:n"))
                return std::nullopt;
            const int n = m.param(QStringLiteral("n")).toInt();
            if (n >= last)
                return std::nullopt;
            return QStringLiteral("/loop/") + QString::number(n + 1);
        };
    };
    Router five(sampleRoutes(), redirectUpTo(5));
    five.go(QStringLiteral("/loop/0"));
    EXPECT_EQ(five.currentLocation(), QStringLiteral("/loop/5"));

    Router six(sampleRoutes(), redirectUpTo(6));
    six.go(QStringLiteral("/loop/0"));
    EXPECT_FALSE(six.current().match.has_value());
}

TEST(RouterNavigation, PushAndPopKeepAStackAndGoReplacesIt)
{
    Router router(sampleRoutes(), nullptr);
    QSignalSpy spy(&router, &Router::changed);
    router.go(QStringLiteral("/items"));
    router.push(QStringLiteral("/sale-invoices/7/edit"));
    EXPECT_EQ(router.stack().size(), 2);
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/items"));
    // The last page cannot be popped, and the refused call emits no signal.
    EXPECT_FALSE(router.pop());
    router.push(QStringLiteral("/login"));
    router.go(QStringLiteral("/"));
    EXPECT_EQ(router.stack().size(), 1);
    EXPECT_EQ(spy.count(), 5);
}

// A page holding unsaved work is left only once it lets go: go() and pop() wait for it, a page pushed above
// it does not ask, a refresh does not ask, and a late answer after the stack moved on leaves nothing.
TEST(RouterNavigation, APageIsLeftOnlyOnceItsLeaveCheckLetsGo)
{
    Router router(sampleRoutes(), nullptr);
    router.go(QStringLiteral("/items"));
    int asked = 0;
    // Holds the router's continuation so the test can answer later, as a dialog would; until it is
    // called, the page stays.
    std::function<void()> pending;
    router.setLeaveCheck([&](std::function<void()> leave) {
        ++asked;
        pending = std::move(leave);
    });

    router.go(QStringLiteral("/"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/items")) << "still asking";
    pending(); // the user let go
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/"));

    // The first check went with the earlier visit to /items, so leaving / asks nothing and the new
    // visit has to set its own.
    router.go(QStringLiteral("/items"));
    router.setLeaveCheck([&](std::function<void()> leave) {
        ++asked;
        pending = std::move(leave);
    });
    router.push(QStringLiteral("/sale-invoices/7/edit"));
    EXPECT_EQ(asked, 1) << "a page above does not leave it";
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.stack().size(), 1) << "the pushed page had nothing to ask";
    // Asks again, but pending is not called yet, so /items stays and the push below lands on top
    // of it.
    router.go(QStringLiteral("/"));
    EXPECT_EQ(asked, 2);
    router.push(QStringLiteral("/login")); // the stack moved on while asking
    pending();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/login")) << "the late answer is dropped";
    EXPECT_EQ(router.stack().size(), 2);

    router.refresh();
    router.pop();
    EXPECT_EQ(asked, 2) << "the check stays with /items, which asks only when left";
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/items"));
    // /items still has its check, but with a single entry left pop() gives up before asking.
    router.pop();
    EXPECT_EQ(asked, 2) << "one page left: nothing to pop";
}

// Another location of the page shown (another tab of it) keeps the page: it is not asked, and its check stays
// for when it is left. Another page of the same route (another document) is leaving it.
TEST(RouterNavigation, AnotherLocationOfTheSamePageKeepsItsLeaveCheck)
{
    Router router(sampleRoutes(), nullptr);
    router.go(QStringLiteral("/settings?tab=transaction"));
    int asked = 0;
    std::function<void()> pending;
    const auto check = [&](std::function<void()> leave) {
        ++asked;
        pending = std::move(leave);
    };
    router.setLeaveCheck(check);
    // /settings has no key function, so its key is the pattern alone and another tab is the same
    // page. Neither go() nor replace() asks, and the location still changes.
    router.go(QStringLiteral("/settings?tab=print"));
    router.replace(QStringLiteral("/settings?tab=tax"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/settings?tab=tax"));
    router.go(QStringLiteral("/items"));
    EXPECT_EQ(asked, 1) << "the check stayed with the page";
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/settings?tab=tax"));
    pending();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/items"));

    router.go(QStringLiteral("/sale-invoices/7/edit"));
    router.setLeaveCheck(check);
    // This route takes its key from the id, so 7 and 8 are different pages and replace() has to
    // ask. No answer is given, so invoice 7 stays.
    router.replace(QStringLiteral("/sale-invoices/8/edit"));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/sale-invoices/7/edit"));
}

TEST(RouterNavigation, RefreshReRunsTheRedirectForTheCurrentLocation)
{
    // Captured by reference below: changing it alters the callback's answer without the router
    // noticing, and refresh() is what makes it ask again.
    bool signedIn = false;
    Router router(sampleRoutes(), [&](const RouteMatch &m) -> std::optional<QString> {
        // /login is exempt, or it would redirect to itself until the redirect limit is reached.
        if (!signedIn && m.path() != QLatin1String("/login"))
            return QStringLiteral("/login");
        if (signedIn && m.path() == QLatin1String("/login"))
            return QStringLiteral("/");
        return std::nullopt;
    });
    router.go(QStringLiteral("/items"));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/login"));

    QSignalSpy spy(&router, &Router::changed);
    router.refresh(); // nothing changed
    EXPECT_EQ(spy.count(), 0);
    signedIn = true;
    // Runs the callback on /login, the current location, not on the /items first asked for, so the
    // result is /.
    router.refresh();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/"));
    EXPECT_EQ(spy.count(), 1);
}

// A session event (a firm renamed, a role changed) keeps the pages the user pushed while the redirect
// leaves them alone.
TEST(RouterNavigation, RefreshKeepsPushedPagesTheRedirectLeavesAlone)
{
    QStringList refused; // paths the redirect sends home
    Router router(sampleRoutes(), [&](const RouteMatch &m) -> std::optional<QString> {
        if (refused.contains(m.path()))
            return QStringLiteral("/");
        return std::nullopt;
    });
    // An error entry has no match to read a location from, so its requested path is used, marked
    // to keep it apart from a real page.
    const auto locations = [&] {
        QStringList out;
        for (const Router::Entry &e : router.stack())
            out.append(e.match ? e.match->fullLocation() : QStringLiteral("error:") + e.requested);
        return out;
    };
    router.go(QStringLiteral("/"));
    router.push(QStringLiteral("/items"));
    router.push(QStringLiteral("/no-such-page"));
    router.push(QStringLiteral("/sale-invoices/7/edit"));
    const QStringList all {QStringLiteral("/"), QStringLiteral("/items"),
                           QStringLiteral("error:/no-such-page"), QStringLiteral("/sale-invoices/7/edit")};
    QSignalSpy spy(&router, &Router::changed);

    router.refresh(); // nothing changed
    EXPECT_EQ(locations(), all);
    EXPECT_EQ(spy.count(), 0);

    // Brings the error page to the top, so the next refresh runs with an unmatched entry as the
    // current one.
    router.pop(); // the error page on top stays too
    router.refresh();
    EXPECT_EQ(locations(), all.mid(0, 3));
    router.push(QStringLiteral("/sale-invoices/7/edit"));
    spy.clear();

    refused = {QStringLiteral("/items")}; // a page under the top may no longer be opened
    router.refresh();
    // The refused page alone drops out; the entries above and below it keep their order, and the
    // refresh emits one signal.
    EXPECT_EQ(locations(), (QStringList {all.at(0), all.at(2), all.at(3)}));
    EXPECT_EQ(spy.count(), 1);

    refused = {QStringLiteral("/sale-invoices/7/edit")}; // the page shown is sent elsewhere
    router.refresh();
    // When the top page itself is redirected, the target replaces the whole stack, so the error
    // page beneath the invoice is gone too.
    EXPECT_EQ(locations(), QStringList {QStringLiteral("/")});
    EXPECT_EQ(spy.count(), 2);
}

// --- page identity ---------------------------------------------------------------------------------

TEST(RouterPageKeys, KeysFollowTheQueryValueOrParameterThePageNames)
{
    Router router(sampleRoutes(), nullptr);
    auto keyOf = [&](const char *loc) {
        return router.resolve(QString::fromUtf8(loc)).key;
    };
    EXPECT_EQ(keyOf("/sale-invoices/new"), keyOf("/sale-invoices/new"));
    EXPECT_NE(keyOf("/sale-invoices/new?from=1"), keyOf("/sale-invoices/new?from=2"));
    EXPECT_NE(keyOf("/sale-invoices/new?from=1"), keyOf("/sale-invoices/new"));
    EXPECT_TRUE(keyOf("/sale-invoices/new").endsWith(QStringLiteral("null")));
    EXPECT_NE(keyOf("/sale-invoices/1/edit"), keyOf("/sale-invoices/2/edit"));
    EXPECT_EQ(keyOf("/items?open=1"), keyOf("/items?open=2")); // no key: the pattern alone
}

} // namespace
} // namespace orvane

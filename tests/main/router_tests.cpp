/*
 * Checks where a requested location ends up for each kind of session, using the app's real route
 * table and redirect but no window. Each table row names a session, the location asked for and the
 * location expected; the parameterized test builds the session, navigates a fresh Router and
 * compares its current location or, for an unknown page, the missing match. Two further tests use
 * the same setup: one compares page keys, the other changes the session under a live router and
 * refreshes it. In each test the redirect lambda holds the session by reference, so the session is
 * declared before the router and outlives it.
 */
#include "core/routing/router.h"
#include "main/startup/app_redirect.h"
#include "main/startup/app_routes.h"
#include "session/auth_state.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Id and firm are fixed, so two users made here differ in role alone and a different landing place
// can come only from the role. The master flag keeps its default.
AppUser userWithRole(const char *role)
{
    AppUser u;
    u.id = QStringLiteral("u1");
    u.firmId = QStringLiteral("f1");
    u.firmName = QStringLiteral("Shree Traders");
    u.role = QString::fromLatin1(role);
    return u;
}

// Sets neither firm nor role: the master flag alone must be enough to reach the master's pages, as
// in the row that turns /items into /platform.
AppUser masterUser()
{
    AppUser u;
    u.id = QStringLiteral("m1");
    u.master = true;
    return u;
}

enum class Who { nobody, unknown, owner, accountant, salesman, master };

AuthState sessionOf(Who who)
{
    switch (who) {
    case Who::unknown:
        // A default state is a session not determined yet, which is not the same as signed out:
        // asked for "/", the first waits on /splash and the second goes to /login.
        return AuthState {};
    case Who::nobody:
        return AuthState::signedOut();
    case Who::owner:
        return AuthState::signedIn(userWithRole("owner"));
    case Who::accountant:
        return AuthState::signedIn(userWithRole("accountant"));
    case Who::salesman:
        return AuthState::signedIn(userWithRole("salesman"));
    case Who::master:
        return AuthState::signedIn(masterUser());
    }
    // Not reached for the six enumerators, which all return above. A new enumerator without a case
    // would end here and be tested as the unknown session.
    return {};
}

struct RedirectCase
{
    // Becomes the test's suffix through the lambda at the end of the table, so it must be unique
    // and hold only letters, digits and underscores.
    const char *name;
    Who who;
    const char *asked;
    const char *lands; // the final location; "" for the error page
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the struct's namespace. Without it a failure would show the struct's raw bytes.
void PrintTo(const RedirectCase &c, std::ostream *os)
{
    *os << c.name;
}

class AppRouterTest : public testing::TestWithParam<RedirectCase>
{ };

// A navigation through the real route table and redirect: where does the user end up?
TEST_P(AppRouterTest, LandsWhereTheSessionAllows)
{
    const RedirectCase &c = GetParam();
    const AuthState state = sessionOf(c.who);
    Router router(appRoutes(),
                  [&state](const RouteMatch &m) { return appRedirect(state, m.fullLocation()); });
    router.go(QString::fromUtf8(c.asked));
    const Router::Entry &entry = router.current();
    // Looks at the text, not the pointer: a row with "" expects no route match at all. The early
    // return is needed because the checks below require a match.
    if (QByteArray(c.lands).isEmpty()) {
        EXPECT_FALSE(entry.match.has_value()) << qPrintable(router.currentLocation());
        return;
    }
    ASSERT_TRUE(entry.match.has_value()) << qPrintable(entry.error);
    EXPECT_EQ(router.currentLocation(), QString::fromUtf8(c.lands));
}

// An unknown session asking for /sale-invoices?x=1 has it stored as one encoded value: / becomes
// %2F, ? becomes %3F and = becomes %3D, so the inner query is not mixed up with the splash page's
// own. The signed-in row with the same value shows it decoded again. A remembered location is
// still judged by role: a salesman coming from the splash with /purchase-bills lands on "/".
INSTANTIATE_TEST_SUITE_P(
    Table, AppRouterTest,
    testing::Values(
        // Session not known yet: everything waits on the splash page, remembering the whole location.
        RedirectCase {"unknown_root", Who::unknown, "/", "/splash?from=%2F"},
        RedirectCase {"unknown_query_kept", Who::unknown, "/sale-invoices?x=1",
                      "/splash?from=%2Fsale-invoices%3Fx%3D1"},
        RedirectCase {"unknown_splash_stays", Who::unknown, "/splash", "/splash"},
        // Signed out: the sign-in pages only; a splash that asked for one of them goes there.
        RedirectCase {"out_root", Who::nobody, "/", "/login"},
        RedirectCase {"out_items_query_dropped", Who::nobody, "/items?open=4", "/login"},
        RedirectCase {"out_register", Who::nobody, "/register", "/register"},
        RedirectCase {"out_master", Who::nobody, "/master", "/master"},
        RedirectCase {"out_splash_from_register", Who::nobody, "/splash?from=%2Fregister", "/register"},
        RedirectCase {"out_splash_from_items", Who::nobody, "/splash?from=%2Fitems", "/login"},
        RedirectCase {"out_full_screen_editor", Who::nobody, "/sale-invoices/new", "/login"},
        // Signed in: away from the splash and the sign-in pages.
        RedirectCase {"in_splash_no_from", Who::owner, "/splash", "/"},
        RedirectCase {"in_splash_from_query", Who::owner, "/splash?from=%2Fsale-invoices%3Fx%3D1",
                      "/sale-invoices?x=1"},
        RedirectCase {"in_splash_from_login", Who::owner, "/splash?from=%2Flogin", "/"},
        RedirectCase {"in_splash_from_splash", Who::owner, "/splash?from=%2Fsplash", "/"},
        RedirectCase {"in_login", Who::owner, "/login", "/"},
        RedirectCase {"in_register", Who::owner, "/register", "/"},
        RedirectCase {"in_master_page", Who::owner, "/master", "/"},
        RedirectCase {"in_tally_to_settings", Who::owner, "/tally/companies", "/settings?tab=tally"},
        RedirectCase {"in_owner_purchases", Who::owner, "/purchase-bills", "/purchase-bills"},
        RedirectCase {"in_owner_users", Who::owner, "/users", "/users"},
        RedirectCase {"in_unknown_path", Who::owner, "/no-such-page", ""},
        // The master administrator stays on the pages of that role.
        RedirectCase {"master_items", Who::master, "/items", "/platform"},
        RedirectCase {"master_audit_with_firm", Who::master, "/platform-audit?firm=9",
                      "/platform-audit?firm=9"},
        RedirectCase {"master_playbook", Who::master, "/keyboard/playbook", "/keyboard/playbook"},
        RedirectCase {"master_signs_in_on_master_page", Who::master, "/master", "/platform"},
        // Nobody else reaches the master's pages.
        RedirectCase {"owner_platform", Who::owner, "/platform", "/"},
        RedirectCase {"owner_platform_audit", Who::owner, "/platform-audit?firm=2", "/"},
        // Roles: a salesman typing a location outside the role lands on "/".
        RedirectCase {"salesman_purchases", Who::salesman, "/purchase-bills", "/"},
        RedirectCase {"salesman_purchase_editor", Who::salesman, "/purchase-bills/new", "/"},
        RedirectCase {"salesman_reports", Who::salesman, "/reports/7", "/"},
        RedirectCase {"salesman_bank", Who::salesman, "/bank-accounts", "/"},
        RedirectCase {"salesman_company", Who::salesman, "/company", "/"},
        RedirectCase {"salesman_settings_print", Who::salesman, "/settings?tab=print", "/"},
        RedirectCase {"salesman_settings_theme", Who::salesman, "/settings?tab=theme", "/settings?tab=theme"},
        RedirectCase {"salesman_sales", Who::salesman, "/sale-invoices/new", "/sale-invoices/new"},
        RedirectCase {"salesman_payment_in", Who::salesman, "/payment-in", "/payment-in"},
        RedirectCase {"salesman_companies", Who::salesman, "/companies", "/companies"},
        RedirectCase {"salesman_splash_from_purchases", Who::salesman, "/splash?from=%2Fpurchase-bills", "/"},
        RedirectCase {"accountant_users", Who::accountant, "/users", "/"},
        RedirectCase {"accountant_backup", Who::accountant, "/backup", "/"},
        RedirectCase {"accountant_purchases", Who::accountant, "/purchase-bills", "/purchase-bills"}),
    [](const testing::TestParamInfo<RedirectCase> &info) { return std::string(info.param.name); });

// Page identity: a page is rebuilt when the query value in its key changes, and kept otherwise.
TEST(AppRoutesTest, PageKeysFollowTheirQueryValues)
{
    const AuthState state = AuthState::signedIn(userWithRole("owner"));
    Router router(appRoutes(),
                  [&state](const RouteMatch &m) { return appRedirect(state, m.fullLocation()); });
    const auto keyOf = [&router](const char *location) {
        return router.resolve(QString::fromUtf8(location)).key;
    };
    EXPECT_NE(keyOf("/sale-invoices/new?from=1"), keyOf("/sale-invoices/new?from=2"));
    // The same location must give the same key each time; a part that changed per call would make
    // every visit a new page.
    EXPECT_EQ(keyOf("/sale-invoices/new"), keyOf("/sale-invoices/new"));
    EXPECT_NE(keyOf("/sale-invoices/new"), keyOf("/purchase-bills/new"));
    EXPECT_NE(keyOf("/items?open=1"), keyOf("/items?open=2"));
    // For items, "open" is part of the key and "type" is not: going from open=1 to open=2 changes
    // the key, adding type=service does not.
    EXPECT_EQ(keyOf("/items?open=1&type=service"), keyOf("/items?open=1"));
    EXPECT_NE(keyOf("/google-profile?connected=1"), keyOf("/google-profile"));
    // The settings page is known by its path: another group keeps the page and its draft.
    EXPECT_EQ(keyOf("/settings?tab=print"), keyOf("/settings?tab=theme"));
    // An owner asking for /tally/companies is redirected to /settings?tab=tally, and since the tab
    // is not in the key, the result equals that of plain /settings.
    EXPECT_EQ(keyOf("/settings"), keyOf("/tally/companies"));
    EXPECT_TRUE(router.resolve(QStringLiteral("/")).route->inShell);
    // The editor lies outside the shell although its path begins like the list's, so the flag has
    // to come from the matched route and not from the path's beginning.
    EXPECT_FALSE(router.resolve(QStringLiteral("/sale-invoices/5/edit")).route->inShell);
    EXPECT_TRUE(router.resolve(QStringLiteral("/sale-invoices")).route->inShell);
}

// Refreshing on a new session state moves the splash page to the page it was asked for.
TEST(AppRoutesTest, RefreshFollowsTheSession)
{
    // Not const like in the other tests: it is reassigned below, and the lambda's reference lets
    // the router see each new value.
    AuthState state;
    Router router(appRoutes(),
                  [&state](const RouteMatch &m) { return appRedirect(state, m.fullLocation()); });
    router.go(QStringLiteral("/items?open=3"));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/splash?from=%2Fitems%3Fopen%3D3"));
    state = AuthState::signedIn(userWithRole("owner"));
    // The redirect runs again on the current location, the splash page with its "from" value; with
    // an owner signed in, that value is decoded and allowed.
    router.refresh();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/items?open=3"));
    // Signing out remembers nothing of /items?open=3: the expected location is plain /login, with
    // no "from".
    state = AuthState::signedOut();
    router.refresh();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/login"));
}

} // namespace
} // namespace orvane

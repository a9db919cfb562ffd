/*
 * Holds the table of registered pages against the routes, the sidebar and the redirect rules built
 * on it. Patterns are turned into concrete locations by sample() and samplesOf(), and mayOpen()
 * works out from a page's access rule who should land there. The tests then compare that with what
 * the registry, the router and appRedirect() really do, for each kind of user from roles() and for
 * nobody signed in. Most checks loop over appPages(), so a newly registered page is covered
 * without a new test.
 */
#include "core/routing/router.h"
#include "main/startup/app_pages.h"
#include "main/startup/app_redirect.h"
#include "main/startup/app_routes.h"
#include "session/auth_state.h"
#include "shell/page_registry.h"

#include <gtest/gtest.h>

#include <QSet>

namespace orvane {
namespace {

// One kind of user to try; the name serves the failure messages, as the master administrator has
// no role set in its user.
struct Role
{
    const char *name;
    AppUser user;
};

QList<Role> roles()
{
    QList<Role> out;
    for (const char *role : {"owner", "admin", "accountant", "salesman"}) {
        AppUser u;
        u.id = QStringLiteral("u1");
        u.firmId = QStringLiteral("f1");
        u.role = QString::fromLatin1(role);
        out.append({role, u});
    }
    // The master administrator is marked by the flag alone, with neither a firm nor a role.
    AppUser master;
    master.id = QStringLiteral("m1");
    master.master = true;
    out.append({"master", master});
    return out;
}

// A location the pattern shows: every parameter filled, a final "*" given one segment.
QString sample(const QString &pattern)
{
    QStringList parts = pattern.split(QLatin1Char('/'));
    for (QString &part : parts) {
        if (part.startsWith(QLatin1Char(':')))
            part = QStringLiteral("7");
        else if (part == QLatin1String("*"))
            part = QStringLiteral("x");
    }
    return parts.join(QLatin1Char('/'));
}

// Every location a page answers under a rule of its own: the page itself, and one per query value.
QStringList samplesOf(const PageSpec &page)
{
    QStringList out {sample(page.pattern)};
    // A query value can carry an access rule of its own, so each is tried as a separate location,
    // such as "/a/7?tab=x" for a query named tab with the value x.
    if (page.queryAccess) {
        for (const auto &[value, access] : page.queryAccess->values)
            out << sample(page.pattern) + QLatin1Char('?') + page.queryAccess->name + QLatin1Char('=')
                    + value;
    }
    return out;
}

bool mayOpen(const PageSpec &page, const QString &location, const AppUser &user)
{
    const RouteAccess access = PageRegistry::accessAt(page, location);
    // The master is decided first and never reaches accessAllows(): a page opens for it by the
    // master rule or by openToMaster, and not because a firm's role could open it.
    if (user.master)
        return access == RouteAccess::master || page.openToMaster;
    return accessAllows(access, &user);
}

// ---- the registered pages as a table -----------------------------------------------------------------

TEST(PageTable, NoTwoPagesShareAPatternAndEachLocationFindsItsOwnPage)
{
    const PageRegistry &pages = appPages();
    QSet<QString> patterns;
    for (const PageSpec &page : pages.pages()) {
        EXPECT_FALSE(patterns.contains(page.pattern)) << page.pattern.toStdString();
        patterns.insert(page.pattern);
        // Addresses are compared, so the lookup must return this very entry. The loop has to bind
        // by reference, as a copy would have another address.
        EXPECT_EQ(pages.pageAt(sample(page.pattern)), &page)
            << sample(page.pattern).toStdString() << " is taken by another pattern";
    }
    EXPECT_EQ(appRoutes().size(), pages.pages().size());

    PageRegistry twice;
    PageSpec users;
    users.pattern = QStringLiteral("/x");
    // The first add stands outside the check because it must succeed; the second, with the same
    // pattern, is the one that must throw.
    twice.add(users);
    EXPECT_THROW(twice.add(users), std::logic_error);
}

TEST(PageTable, EverySidebarEntryLeadsToARegisteredPageThatRulesItsAccess)
{
    const PageRegistry &pages = appPages();
    int entries = 0;
    for (const PageSpec &page : pages.pages()) {
        for (const SidebarEntry &entry : page.sidebar) {
            ++entries;
            // An entry without a location leads to its page's own pattern. One that names a
            // location must still resolve to the page that holds the entry, or another page's rule
            // would govern it.
            const QString location = entry.location.isEmpty() ? page.pattern : entry.location;
            EXPECT_EQ(pages.pageAt(location), &page) << location.toStdString();
            EXPECT_FALSE(page.redirectTo) << location.toStdString() << " leads nowhere of its own";
            EXPECT_FALSE(entry.section.isEmpty()) << location.toStdString();
            EXPECT_FALSE(entry.icon.isEmpty()) << location.toStdString();
        }
    }
    // Without a lower bound, a table that had lost its sidebar entries would pass, since the inner
    // loop would check nothing.
    EXPECT_GT(entries, 50);
}

// Each page through the real router and redirect for every role: the roles its rule names land on it, the
// others are sent away ("/" for a firm's users, the console for the master administrator).
TEST(PageTable, EveryPageOpensForTheRolesItsRuleNamesAndNoOther)
{
    const PageRegistry &pages = appPages();
    for (const Role &role : roles()) {
        // The router's callback keeps a reference to this state, so it is declared first and
        // outlives the router.
        const AuthState state = AuthState::signedIn(role.user);
        Router router(appRoutes(),
                      [&state](const RouteMatch &m) { return appRedirect(state, m.fullLocation()); });
        for (const PageSpec &page : pages.pages()) {
            // Signed-in users are sent away from sign-in pages, which the last test covers, and a
            // redirecting page is not a place to land on.
            if (page.signIn || page.redirectTo || page.pattern == QLatin1String("/splash"))
                continue;
            for (const QString &location : samplesOf(page)) {
                router.go(location);
                // Landing means the router stands at exactly the location asked for, query
                // included; a redirect leaves another one there.
                const bool landed = router.currentLocation() == location;
                EXPECT_EQ(landed, mayOpen(page, location, role.user))
                    << role.name << " at " << location.toStdString() << " landed on "
                    << router.currentLocation().toStdString();
            }
        }
    }
}

TEST(PageTable, SignInPagesAreForTheSignedOutOnly)
{
    const PageRegistry &pages = appPages();
    const AuthState out = AuthState::signedOut();
    const AuthState in = AuthState::signedIn(roles().first().user);
    int signInPages = 0;
    for (const PageSpec &page : pages.pages()) {
        if (!page.signIn)
            continue;
        ++signInPages;
        // No value means no redirect: the signed-out visitor stays on the page, while the owner
        // below is sent to "/".
        EXPECT_EQ(appRedirect(out, page.pattern), std::nullopt) << page.pattern.toStdString();
        EXPECT_EQ(appRedirect(in, page.pattern), QStringLiteral("/")) << page.pattern.toStdString();
    }
    // The exact count shows that the loop found its pages, and has to change when a sign-in page
    // is added or dropped.
    EXPECT_EQ(signInPages, 3);
}

} // namespace
} // namespace orvane

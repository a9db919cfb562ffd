/*
 * Decides by the session's status first and by the path second whether a navigation stays or goes
 * elsewhere. A location asked for before the status is known travels in the splash page's "from"
 * value and is read back once it is.
 */
#include "main/startup/app_redirect.h"

#include "core/routing/location.h"
#include "main/startup/app_pages.h"
#include "shell/nav_for.h"
#include "shell/page_registry.h"

namespace orvane {

namespace {

const QString splash = QStringLiteral("/splash");

QString pathOf(const QString &location)
{
    return Location::parse(location).path;
}

} // namespace

bool isAuthPage(const QString &path)
{
    const PageSpec *page = appPages().pageAt(path);
    return page && page->signIn;
}

std::optional<QString> appRedirect(const AuthState &state, const QString &location, const QString &signInPage)
{
    const Location loc = Location::parse(location);
    const std::optional<QString> from =
        loc.path == splash ? loc.queryValue(QStringLiteral("from")) : std::optional<QString>();

    switch (state.status) {
    case AuthStatus::signedIn: {
        if (loc.path == splash) {
            // "/splash?from=/login" leads a signed-in user to "/", since going back to a sign-in
            // page or to the splash page would only redirect again.
            if (!from || isAuthPage(pathOf(*from)) || pathOf(*from) == splash)
                return QStringLiteral("/");
            return *from;
        }
        if (isAuthPage(loc.path))
            return QStringLiteral("/");
        const AppUser *user = state.currentUser();
        if (user && user->master)
            return masterRedirect(appPages(), location);
        if (!appPages().allows(user, location))
            return QStringLiteral("/");
        return std::nullopt;
    }
    case AuthStatus::signedOut:
        // A wanted sign-in page is kept with its query; any other `from` is dropped, and the
        // splash path then falls through to `signInPage`.
        if (from && isAuthPage(pathOf(*from)))
            return *from;
        if (!isAuthPage(loc.path))
            return signInPage;
        return std::nullopt;
    case AuthStatus::unknown:
        if (loc.path != splash)
            return Location::withQueryValue(splash, QStringLiteral("from"), loc.toString());
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace orvane

/*
 * Registers the two sign-in routes and the registration route, each as a PageSpec whose factory
 * builds the screen from a PageRequest. The request supplies the repository, the session and the
 * navigation callback.
 */
#include "features/auth/auth_pages.h"

#include "features/auth/login_screen.h"
#include "features/auth/register_screen.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

namespace orvane {

void registerAuthPages(PageRegistry &pages)
{
    // The returned factory holds the flag by value, so it stays valid after registerAuthPages()
    // has returned. One body thus serves both sign-in routes, and the device notice is set before
    // the screen is handed over.
    const auto signIn = [](bool master) {
        return [master](const PageRequest &r) -> QWidget * {
            auto *screen = new LoginScreen(r.app.auth(), r.app.session(), master, r.go);
            screen->setDeviceNotice(r.app.signInNotice());
            return screen;
        };
    };
    PageSpec login;
    login.pattern = QStringLiteral("/login");
    login.title = QStringLiteral("Sign in");
    login.signIn = true;
    login.factory = signIn(false);
    pages.add(std::move(login));

    PageSpec registration;
    registration.pattern = QStringLiteral("/register");
    registration.title = QStringLiteral("Register");
    registration.signIn = true;
    registration.factory = [](const PageRequest &r) -> QWidget * {
        return new RegisterScreen(r.app.auth(), r.app.session(), r.go);
    };
    pages.add(std::move(registration));

    PageSpec master;
    master.pattern = QStringLiteral("/master");
    master.title = QStringLiteral("Master sign in");
    master.key = pageKeyFixed(QStringLiteral("master"));
    master.signIn = true;
    master.factory = signIn(true);
    pages.add(std::move(master));
}

} // namespace orvane

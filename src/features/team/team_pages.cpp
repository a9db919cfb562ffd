/*
 * Registers the two team pages with factories that build their screens from a page request. Both
 * screens take the auth repository and file dialogs from the app context; the companies page also
 * gets the session and router for switching, and the users page the signed-in user.
 */
#include "features/team/team_pages.h"

#include "features/team/companies_screen.h"
#include "features/team/team_area.h"
#include "features/team/users_screen.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

namespace orvane {

void registerTeamPages(PageRegistry &pages)
{
    PageSpec companies;
    companies.pattern = QStringLiteral("/companies");
    companies.title = QStringLiteral("Companies");
    companies.inShell = true;
    companies.factory = [](const PageRequest &r) -> QWidget * {
        return new CompaniesScreen(r.app.auth(), r.app.area<TeamArea>().utilities, r.app.dialogs(),
                                   SessionSwitch {r.app.session(), &r.router});
    };
    pages.add(std::move(companies));

    PageSpec users;
    users.pattern = QStringLiteral("/users");
    users.title = QStringLiteral("Users");
    users.access = RouteAccess::admins;
    users.inShell = true;
    users.factory = [](const PageRequest &r) -> QWidget * {
        // The redirect lets only a signed-in owner or admin reach this page.
        const AppUser *me = r.app.session()->state().currentUser();
        // The screen is built from `*me`, so the pointer must be checked first; without a user no
        // widget is made.
        if (!me)
            return nullptr;
        const std::shared_ptr<FirmCubit> firm = r.app.firm();
        return new UsersScreen(r.app.auth(), *me, r.app.dialogs(), firmNameReader(firm));
    };
    pages.add(std::move(users));
}

} // namespace orvane

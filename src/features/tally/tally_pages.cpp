/*
 * Builds the set-up guide and the company list around the one connector the program holds. What
 * the list needs from the rest of the program goes in as callbacks, which look up the user and the
 * router when called and not when the cards are made.
 */
#include "features/tally/tally_pages.h"

#include "core/routing/router.h"
#include "features/tally/tally_area.h"
#include "features/tally/tally_companies_list.h"
#include "features/tally/tally_setup_guide.h"
#include "session/auth_bloc.h"
#include "shell/app_context.h"
#include "shell/company_switch.h"

#include <QPointer>

namespace orvane {

std::pair<QWidget *, QWidget *> makeTallyCards(AppContext &app, Router &router)
{
    // Tested first, so the Tally area is not asked for when there is no connector.
    if (!app.tally())
        return {nullptr, nullptr};
    TallyArea &area = app.area<TallyArea>();
    std::shared_ptr<AuthBloc> session = app.session();
    QPointer<Router> routerGuard = &router;
    // The list, once made: where a failed switch is told.
    auto shownIn = std::make_shared<QPointer<QWidget>>();
    TallyCompanyRow::Services services {app.tally(), &area.repository,
                                        [session] {
                                            const AppUser *user = session->state().currentUser();
                                            return user ? user->firmId : QString();
                                        },
                                        [&app, routerGuard, shownIn](const QString &firmId) {
                                            // The router may be gone by the time a row asks for a
                                            // switch; then nothing happens. shownIn is read only
                                            // now because the list did not exist when this
                                            // callback was made.
                                            if (routerGuard)
                                                switchToCompany(app, *routerGuard, *shownIn, firmId);
                                        },
                                        [] {
                                            return QDateTime::currentDateTime();
                                        }};
    // The guide takes its cubit before the next statement moves services away.
    auto *guide = new TallySetupGuide(services.cubit, [session] {
        const AppUser *user = session->state().currentUser();
        return user ? user->email : QString();
    });
    auto *list = new TallyCompaniesList(std::move(services));
    *shownIn = list;
    // Neither widget has a parent yet, so the caller must place or delete them.
    return {guide, list};
}

} // namespace orvane

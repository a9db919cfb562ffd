#include "features/tally/tally_pages.h"

#include "core/api_result.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "features/tally/tally_area.h"
#include "features/tally/tally_companies_list.h"
#include "features/tally/tally_setup_guide.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "shell/app_context.h"

#include <QPointer>

namespace orvane {

namespace {

// Moves the session to another firm of this login and goes home; a failure is shown while the page is up.
QCoro::Task<> switchToFirm(AuthRepository *auth, std::shared_ptr<AuthBloc> session, QPointer<Router> router,
                           QPointer<QWidget> context, QString firmId)
{
    ApiResult<AppUser> user = co_await attempt(auth->switchCompany(std::move(firmId)));
    if (!user) {
        if (context)
            showError(context.data(), user.message());
        co_return;
    }
    session->add(AuthSignedIn {std::move(user.value())});
    if (router)
        router->go(QStringLiteral("/"));
}

} // namespace

std::pair<QWidget *, QWidget *> makeTallyCards(AppContext &app, Router &router)
{
    if (!app.tally())
        return {nullptr, nullptr};
    TallyArea &area = app.area<TallyArea>();
    std::shared_ptr<AuthBloc> session = app.session();
    AuthRepository *auth = &app.auth();
    QPointer<Router> routerGuard = &router;
    // The list, once made: where a failed switch is told.
    auto shownIn = std::make_shared<QPointer<QWidget>>();
    TallyCompanyRow::Services services {app.tally(), &area.repository,
                                        [session] {
                                            const AppUser *user = session->state().currentUser();
                                            return user ? user->firmId : QString();
                                        },
                                        [auth, session, routerGuard, shownIn](const QString &firmId) {
                                            switchToFirm(auth, session, routerGuard, *shownIn, firmId);
                                        },
                                        [] {
                                            return QDateTime::currentDateTime();
                                        }};
    auto *guide = new TallySetupGuide(services.cubit, [session] {
        const AppUser *user = session->state().currentUser();
        return user ? user->email : QString();
    });
    auto *list = new TallyCompaniesList(std::move(services));
    *shownIn = list;
    return {guide, list};
}

} // namespace orvane

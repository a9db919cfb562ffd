#include "features/tally/tally_pages.h"

#include "core/api_result.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "features/tally/tally_area.h"
#include "features/tally/tally_settings_page.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "shell/app_context.h"
#include "shell/page_spec.h"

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

QWidget *makeTallySettingsTab(const PageRequest &r)
{
    if (r.match.queryValue(QStringLiteral("tab")) != QLatin1String("tally") || !r.app.tally())
        return nullptr;
    TallyArea &area = r.app.area<TallyArea>();
    std::shared_ptr<AuthBloc> session = r.app.session();
    AuthRepository *auth = &r.app.auth();
    QPointer<Router> router = &r.router;
    // The page, once made: where a failed switch is told.
    auto page = std::make_shared<QPointer<QWidget>>();
    TallyCompanyRow::Services services {r.app.tally(), &area.repository,
                                        [session] {
                                            const AppUser *user = session->state().currentUser();
                                            return user ? user->firmId : QString();
                                        },
                                        [auth, session, router, page](const QString &firmId) {
                                            switchToFirm(auth, session, router, *page, firmId);
                                        },
                                        [] {
                                            return QDateTime::currentDateTime();
                                        }};
    auto *made = new TallySettingsPage(std::move(services), [session] {
        const AppUser *user = session->state().currentUser();
        return user ? user->email : QString();
    });
    *page = made;
    return made;
}

} // namespace orvane

/*
 * Asks the server to switch company, then passes the new user to the session and moves the router,
 * in that order.
 */
#include "features/team/switch_to_company.h"

#include "core/api_exception.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace orvane {

QCoro::Task<> switchToCompany(QPointer<QWidget> context, SessionSwitch with, QString firmId)
{
    // Everything needed after the wait is held here, before it.
    std::shared_ptr<AuthBloc> session = with.session;
    QPointer<Router> router = with.router;
    std::optional<AppUser> user;
    std::exception_ptr failure;
    // Only the server call is inside the try, so an exception from the session or router is not
    // shown as a failed switch.
    try {
        AppUser answer = co_await with.auth->switchCompany(firmId);
        user = std::move(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!user) {
        if (context)
            showError(context, ApiException::from(failure));
        co_return;
    }
    if (session)
        session->add(AuthSignedIn {std::move(*user)});
    if (router)
        router->go(u"/"_s);
}

} // namespace orvane

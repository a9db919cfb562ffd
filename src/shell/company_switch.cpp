/*
 * Runs the company switch as a coroutine: the server call comes first, then the session gets the
 * returned user, then the router moves.
 */
#include "shell/company_switch.h"

#include "core/api_result.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "shell/app_context.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

namespace orvane {

namespace {

// Parameters are taken by value because references could dangle once the coroutine suspends; the
// QPointers become null if their object is destroyed meanwhile.
QCoro::Task<> switchSession(AuthRepository *auth, std::shared_ptr<AuthBloc> session, QPointer<Router> router,
                            QPointer<QWidget> context, QString firmId)
{
    ApiResult<AppUser> user = co_await attempt(auth->switchCompany(std::move(firmId)));
    if (!user) {
        if (context)
            showError(context.data(), user.message());
        co_return;
    }
    if (session)
        session->add(AuthSignedIn {std::move(user.value())});
    if (router)
        router->go(QStringLiteral("/"));
}

} // namespace

void switchToCompany(AppContext &app, Router &router, QWidget *context, const QString &firmId)
{
    // Everything needed after the wait is taken now: the page may be gone by then.
    auto task = switchSession(&app.auth(), app.session(), &router, context, firmId);
    // Dropping the task does not cancel it: QCoro lets the coroutine run on to its end.
    Q_UNUSED(task);
}

} // namespace orvane

/*
 * Adds switching company and restoring a backup to the shared list cubit. switchTo awaits the
 * repository itself and then updates session and router, while restore goes through the inherited
 * run and brings its result out in a shared object.
 */
#include "features/team/company_list_cubit.h"

#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/utilities_repository.h"
#include "session/auth_bloc.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QCoro::Task<> restoreInto(UtilitiesRepository *utilities, QJsonObject backup,
                          std::shared_ptr<RestoredCompany> created)
{
    RestoredCompany restored = co_await utilities->restore(std::move(backup));
    *created = std::move(restored);
}

} // namespace

CompanyListCubit::CompanyListCubit(AuthRepository &auth, UtilitiesRepository &utilities,
                                   SessionSwitch sessionSwitch)
    : ListCubit<Company>([repository = &auth] { return repository->companies(); })
    , m_auth(&auth)
    , m_utilities(&utilities)
    , m_switch(std::move(sessionSwitch))
{ }

QCoro::Task<> CompanyListCubit::switchTo(QString firmId)
{
    auto self = selfAs<CompanyListCubit>();
    // Everything needed after the wait is held here, before it.
    std::shared_ptr<AuthBloc> session = m_switch.session;
    // The router is not owned here; the guarded pointer turns null if it is destroyed during the
    // wait.
    QPointer<Router> router = m_switch.router;
    ApiResult<AppUser> user = co_await attempt(m_auth->switchCompany(std::move(firmId)));
    if (!user) {
        report(user.message());
        co_return;
    }
    // The session is given the new user before the router moves to the start page.
    if (session)
        session->add(AuthSignedIn {std::move(user.value())});
    if (router)
        router->go(u"/"_s);
}

QCoro::Task<std::optional<RestoredCompany>> CompanyListCubit::restore(QJsonObject backup)
{
    auto self = selfAs<CompanyListCubit>();
    // The action itself returns no value, so restoreInto writes the company here. It is read only
    // after run reports success; otherwise it would still be an empty default.
    auto created = std::make_shared<RestoredCompany>();
    Action action = [utilities = m_utilities, backup = std::move(backup), created] {
        return restoreInto(utilities, backup, created);
    };
    const bool done = co_await run(std::move(action));
    if (!done)
        co_return std::nullopt;
    co_return *created;
}

} // namespace orvane

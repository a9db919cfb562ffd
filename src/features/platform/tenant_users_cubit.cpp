/*
 * Fetches the logins of one business and sends changes to them, publishing each outcome as a whole
 * new state. A change first goes busy, then either takes the list the server answers with or ends
 * with a failure message. A password reset is answered with a password instead of a list, and the
 * state holds it until newPasswordShown() drops it. When an answer arrives after the cubit was
 * closed, nothing is emitted.
 */
#include "features/platform/tenant_users_cubit.h"

#include "core/api_result.h"
#include "data/repositories/platform_repository.h"

namespace orvane {

TenantUsersCubit::TenantUsersCubit(PlatformRepository &repository, QString businessId, QObject *parent)
    : Cubit(TenantUsersState {}, parent)
    , m_repository(&repository)
    , m_businessId(std::move(businessId))
{ }

QCoro::Task<> TenantUsersCubit::load()
{
    // Held in the coroutine's frame to the end, so the cubit outlives the request even when its
    // dialog is closed before the answer.
    auto self = selfAs<TenantUsersCubit>();
    PlatformRepository *repository = m_repository;
    const QString businessId = m_businessId;
    auto request = [repository, businessId] {
        return repository->users(businessId);
    };
    // A failed load sets LoadStatus::failure and empties the list; a failed change keeps the
    // status, so the cards stay up.
    if (const std::optional<QString> failure = co_await showUsers(std::move(request)))
        emit(TenantUsersState {LoadStatus::failure, {}, false, failure, std::nullopt});
}

QCoro::Task<> TenantUsersCubit::makeOwner(TenantUser user)
{
    auto self = selfAs<TenantUsersCubit>();
    PlatformRepository *repository = m_repository;
    const QString businessId = m_businessId;
    const QString userId = user.id;
    auto change = [repository, businessId, userId] {
        return repository->setOwner(businessId, userId);
    };
    co_await run(std::move(change));
}

QCoro::Task<> TenantUsersCubit::setDisabled(TenantUser user, bool disabled)
{
    auto self = selfAs<TenantUsersCubit>();
    PlatformRepository *repository = m_repository;
    const QString businessId = m_businessId;
    const QString userId = user.id;
    auto change = [repository, businessId, userId, disabled] {
        return repository->setDisabled(businessId, userId, disabled);
    };
    co_await run(std::move(change));
}

QCoro::Task<> TenantUsersCubit::resetPassword(TenantUser user)
{
    auto self = selfAs<TenantUsersCubit>();
    emitBusy();
    auto pending = request([this, &user] { return m_repository->resetPassword(m_businessId, user.id); });
    ApiResult<QString> password = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    if (!password) {
        emitFailure(password.message());
        co_return;
    }
    const TenantUsersState &now = state();
    emit(TenantUsersState {now.status, now.users, false, std::nullopt, NewPassword {user.email, *password}});
}

void TenantUsersCubit::newPasswordShown()
{
    const TenantUsersState &now = state();
    // With no password held there is nothing to drop, and the screen is spared a needless rebuild.
    if (!now.newPassword)
        return;
    emit(TenantUsersState {now.status, now.users, now.busy, std::nullopt, std::nullopt});
}

QCoro::Task<> TenantUsersCubit::run(std::function<QCoro::Task<QList<TenantUser>>()> change)
{
    auto self = selfAs<TenantUsersCubit>();
    emitBusy();
    // `change` is taken by value and lives in the coroutine's frame, so this reference holds
    // through the await below.
    const auto start = [this, &change] {
        return request(change);
    };
    ApiResult<QList<TenantUser>> users = co_await attempt(start);
    if (isClosed())
        co_return;
    if (users) {
        emit(TenantUsersState {LoadStatus::success, std::move(users.value()), false, std::nullopt,
                               std::nullopt});
        co_return;
    }
    if (users.error().mayHaveLanded()) {
        // A change whose answer never came, or that the server failed on, may have been made all the same:
        // the logins read again, and the failure is still told.
        PlatformRepository *repository = m_repository;
        const QString businessId = m_businessId;
        const auto read = [this, repository, businessId] {
            return request([repository, businessId] { return repository->users(businessId); });
        };
        ApiResult<QList<TenantUser>> again = co_await attempt(read);
        if (isClosed())
            co_return;
        if (again) {
            // The first failure's message goes out with the fresh list: if disabling a login took
            // effect but the answer was lost, the card reads disabled and the failure is told too.
            // If this read fails as well, emitFailure() below keeps the old list and still tells
            // the first message.
            const TenantUsersState &now = state();
            emit(TenantUsersState {now.status, std::move(again.value()), false, users.message(),
                                   std::nullopt});
            co_return;
        }
    }
    emitFailure(users.message());
}

QCoro::Task<std::optional<QString>>
TenantUsersCubit::showUsers(std::function<QCoro::Task<QList<TenantUser>>()> load)
{
    auto self = selfAs<TenantUsersCubit>();
    const auto start = [this, &load] {
        return request(load);
    };
    ApiResult<QList<TenantUser>> users = co_await attempt(start);
    // An empty result means either shown or closed, so load() reports a failure only while the
    // cubit is open.
    if (isClosed())
        co_return std::nullopt;
    if (!users)
        co_return users.message();
    emit(TenantUsersState {LoadStatus::success, std::move(users.value()), false, std::nullopt, std::nullopt});
    co_return std::nullopt;
}

void TenantUsersCubit::emitBusy()
{
    // Keeps status and list, so the cards stay visible while the change runs. Clearing the error
    // also matters: the same message coming twice in a row then counts as new to the dialog.
    const TenantUsersState &now = state();
    emit(TenantUsersState {now.status, now.users, true, std::nullopt, std::nullopt});
}

void TenantUsersCubit::emitFailure(const QString &message)
{
    const TenantUsersState &now = state();
    emit(TenantUsersState {now.status, now.users, false, message, std::nullopt});
}

} // namespace orvane

#include "moc_tenant_users_cubit.cpp"

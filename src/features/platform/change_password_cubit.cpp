/*
 * Sends one password change at a time and publishes its progress as states: submitting first, then
 * success, or failure with the answer's message.
 */
#include "features/platform/change_password_cubit.h"

#include "core/api_result.h"
#include "data/repositories/auth_repository.h"

namespace orvane {

ChangePasswordCubit::ChangePasswordCubit(AuthRepository &auth, QObject *parent)
    : Cubit(ChangePasswordState {}, parent)
    , m_auth(&auth)
{ }

QCoro::Task<> ChangePasswordCubit::submit(QString current, QString next)
{
    auto self = selfAs<ChangePasswordCubit>();
    // A second call made while the first still waits ends here, so a double press sends one
    // request.
    if (state().status == SubmitStatus::submitting)
        co_return;
    emit(ChangePasswordState {SubmitStatus::submitting, std::nullopt});
    // The references point at this coroutine's own parameters, which stay in its frame while the
    // request is awaited.
    auto pending = request([this, &current, &next] { return m_auth->changePassword(current, next); });
    ApiResult<void> done = co_await attempt(std::move(pending));
    if (done)
        emit(ChangePasswordState {SubmitStatus::success, std::nullopt});
    else
        emit(ChangePasswordState {SubmitStatus::failure, done.message()});
}

} // namespace orvane

#include "moc_change_password_cubit.cpp"

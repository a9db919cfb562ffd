/*
 * Runs the server's check and repair requests and publishes each step as a whole VerifyState. Both
 * calls emit a busy state, wait for the answer, then emit either the new checks or an error.
 */
#include "features/utilities/verify_cubit.h"

#include "core/api_result.h"
#include "data/repositories/utilities_repository.h"

namespace orvane {

VerifyCubit::VerifyCubit(UtilitiesRepository &repository)
    : Cubit(VerifyState {})
    , m_repository(&repository)
{ }

QCoro::Task<> VerifyCubit::check()
{
    auto self = selfAs<VerifyCubit>();
    VerifyState loading;
    // The count is carried over, because the screen takes any change of `fixRev` for a finished
    // repair and would announce one.
    loading.fixRev = state().fixRev;
    emit(loading);
    auto pending = request(&UtilitiesRepository::verify, m_repository);
    ApiResult<QList<VerifyCheck>> checks = co_await attempt(std::move(pending));
    VerifyState next;
    next.fixRev = state().fixRev;
    if (checks) {
        next.status = LoadStatus::success;
        next.checks = std::move(checks.value());
    } else {
        next.status = LoadStatus::failure;
        next.error = checks.message();
    }
    emit(std::move(next));
}

QCoro::Task<> VerifyCubit::fix()
{
    auto self = selfAs<VerifyCubit>();
    if (state().fixing)
        co_return;
    // Copied from the current state, unlike in `check()`, so the status and the old checks stay on
    // display during the repair.
    VerifyState busy = state();
    busy.fixing = true;
    emit(busy);
    auto pending = request(&UtilitiesRepository::fix, m_repository);
    ApiResult<QList<VerifyCheck>> checks = co_await attempt(std::move(pending));
    VerifyState next;
    if (checks) {
        next.status = LoadStatus::success;
        next.checks = std::move(checks.value());
        // Only a successful repair raises the count, say from 0 to 1; a failed one leaves it at 0.
        next.fixRev = state().fixRev + 1;
    } else {
        next.status = LoadStatus::failure;
        next.fixRev = state().fixRev;
        next.error = checks.message();
    }
    emit(std::move(next));
}

} // namespace orvane

#include "moc_verify_cubit.cpp"

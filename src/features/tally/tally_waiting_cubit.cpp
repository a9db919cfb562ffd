/*
 * Fetches a company's outbox and sends retry and discard requests for single entries. Only load()
 * changes the state; the other two report back to their caller, and the rows stay as they are
 * until load() runs again.
 */
#include "features/tally/tally_waiting_cubit.h"

#include "core/api_result.h"
#include "data/repositories/tally_repository.h"

namespace orvane {

// Keeps a bare pointer, so the repository must outlive the cubit.
TallyWaitingCubit::TallyWaitingCubit(TallyRepository &repository, QString companyId, QObject *parent)
    : Cubit(TallyWaitingState {}, parent)
    , m_repository(&repository)
    , m_companyId(std::move(companyId))
{ }

QCoro::Task<> TallyWaitingCubit::load()
{
    auto self = selfAs<TallyWaitingCubit>();
    auto pending = request(&TallyRepository::outbox, m_repository, m_companyId);
    ApiResult<QList<TallyOutboxRow>> rows = co_await attempt(std::move(pending));
    // A failed load keeps the earlier rows and reports nothing. The cubit may also have been
    // closed during the wait.
    if (!rows || isClosed())
        co_return;
    TallyWaitingState next;
    next.rows = std::move(rows.value());
    // Goes up with every successful load, even if the rows are unchanged.
    next.rev = state().rev + 1;
    emit(std::move(next));
}

// Gives the error message, or nothing on success.
QCoro::Task<std::optional<QString>> TallyWaitingCubit::retry(QString jobId)
{
    auto self = selfAs<TallyWaitingCubit>();
    auto pending = request(&TallyRepository::retryVoucher, m_repository, m_companyId, std::move(jobId));
    ApiResult<void> done = co_await attempt(std::move(pending));
    if (!done)
        co_return done.message();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TallyWaitingCubit::discard(QString jobId)
{
    auto self = selfAs<TallyWaitingCubit>();
    auto pending = request(&TallyRepository::discardVoucher, m_repository, m_companyId, std::move(jobId));
    ApiResult<void> done = co_await attempt(std::move(pending));
    if (!done)
        co_return done.message();
    co_return std::nullopt;
}

} // namespace orvane

#include "moc_tally_waiting_cubit.cpp"

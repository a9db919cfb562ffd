/*
 * Supplies the cash page's load and its one change: fetch builds a fresh list state from the
 * repository's answer, and deleteAdjustment passes the deletion to the base's run as an action.
 */
#include "features/cash_bank/cash_cubit.h"

#include "data/repositories/cash_bank_repository.h"

namespace orvane {

namespace {

QCoro::Task<> removeAdjustment(CashBankRepository *repository, QString id)
{
    co_await repository->deleteAdjustment(std::move(id));
}

} // namespace

QCoro::Task<MoneyListState> CashCubit::fetch()
{
    CashInHand cash = co_await m_repository->cash();
    MoneyListState next;
    next.status = LoadStatus::success;
    next.balance = cash.balance;
    next.txns = std::move(cash.transactions);
    co_return next;
}

QCoro::Task<> CashCubit::deleteAdjustment(QString id)
{
    // Held until run has finished, so the cubit outlives a closed screen.
    auto self = selfAs<CashCubit>();
    std::function<QCoro::Task<>()> action = [repository = m_repository, id] {
        return removeAdjustment(repository, id);
    };
    co_await run(std::move(action));
}

} // namespace orvane

#include "moc_cash_cubit.cpp"

/*
 * Loads the cheques together with the accounts they can go into, and re-opens a cheque through the
 * base's run. Both lists travel in one state, so the accounts are at hand when a deposit is asked
 * for.
 */
#include "features/cash_bank/cheques_cubit.h"

#include "core/api_result.h"
#include "data/repositories/cash_bank_repository.h"

namespace orvane {

namespace {

QCoro::Task<> reopenCheque(CashBankRepository *repository, MoneyTxn cheque)
{
    co_await repository->reopenCheque(std::move(cheque));
}

} // namespace

QCoro::Task<MoneyListState> ChequesCubit::fetch()
{
    // Both requests are under way before either is awaited.
    QCoro::Task<QList<MoneyTxn>> pendingCheques = m_repository->cheques();
    QCoro::Task<QList<BankAccount>> pendingAccounts = m_repository->accounts();
    // A failure is held as a result here, so the accounts request is still awaited before anything
    // is thrown.
    ApiResult<QList<MoneyTxn>> cheques = co_await attempt(std::move(pendingCheques));
    ApiResult<QList<BankAccount>> accounts = co_await attempt(std::move(pendingAccounts));
    // If both requests failed, the cheques' error is the one thrown.
    if (!cheques)
        throw cheques.error();
    if (!accounts)
        throw accounts.error();
    MoneyListState next;
    next.status = LoadStatus::success;
    next.txns = std::move(cheques.value());
    next.accounts = std::move(accounts.value());
    co_return next;
}

QCoro::Task<> ChequesCubit::reopen(MoneyTxn cheque)
{
    auto self = selfAs<ChequesCubit>();
    std::function<QCoro::Task<>()> action = [repository = m_repository, cheque] {
        return reopenCheque(repository, cheque);
    };
    co_await run(std::move(action));
}

} // namespace orvane

#include "moc_cheques_cubit.cpp"

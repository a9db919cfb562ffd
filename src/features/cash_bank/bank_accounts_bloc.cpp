/*
 * Supplies the bank accounts screen with its accounts and the chosen account's transactions. The
 * base class runs loading, search and selection and gets its data through the two fetch methods,
 * while dispatch maps each event to a base operation or to a guarded delete.
 */
#include "features/cash_bank/bank_accounts_bloc.h"

#include "data/repositories/cash_bank_repository.h"

namespace orvane {

namespace {

// The id is taken by value, so it lives in the coroutine's own frame and does not depend on the
// lambda that passed it.
QCoro::Task<> deleteAccount(CashBankRepository *repository, QString id)
{
    co_await repository->deleteAccount(std::move(id));
}

QCoro::Task<> deleteAdjustment(CashBankRepository *repository, QString id)
{
    co_await repository->deleteAdjustment(std::move(id));
}

} // namespace

BankAccountsBloc::BankAccountsBloc(CashBankRepository &repository, ChangeBus &bus)
    : MasterDetailBloc(
        {&BankAccountsState::accounts, &BankAccountsState::txns, &BankAccountsState::txnStatus}, bus,
        DataTopic::accounts, BankAccountsRequested {})
    , m_repository(&repository)
{ }

QCoro::Task<QList<BankAccount>> BankAccountsBloc::fetchList()
{
    return m_repository->accounts();
}

QCoro::Task<QList<MoneyTxn>> BankAccountsBloc::fetchRows(QString id)
{
    return m_repository->accountTransactions(std::move(id));
}

void BankAccountsBloc::dispatch(BankAccountsEvent event)
{
    if (std::holds_alternative<BankAccountsRequested>(event)) {
        auto task = load();
        Q_UNUSED(task);
    } else if (auto *search = std::get_if<BankAccountsSearchChanged>(&event)) {
        changeSearch(search->text);
    } else if (auto *selected = std::get_if<BankAccountSelected>(&event)) {
        select(selected->id);
    } else if (auto *account = std::get_if<BankAccountDeleted>(&event)) {
        // The lambda copies the id because `event` ends with dispatch, while the delete may still
        // be waiting for its answer.
        auto task =
            guard([repository = m_repository, id = account->id] { return deleteAccount(repository, id); });
        Q_UNUSED(task);
    } else if (auto *adjustment = std::get_if<BankAdjustmentDeleted>(&event)) {
        auto task = guard(
            [repository = m_repository, id = adjustment->id] { return deleteAdjustment(repository, id); });
        Q_UNUSED(task);
    }
}

} // namespace orvane

#include "moc_bank_accounts_bloc.cpp"

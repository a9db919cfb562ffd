/*
 * Connects the loans screen's events to the repository. The base class gets pointers to the
 * state's list, row and row status fields, and the two fetch overrides supply their contents.
 * Deletions change no state here: the list is loaded again when a loans notice arrives on the bus.
 */
#include "features/loans/loans_bloc.h"

#include "data/repositories/loans_repository.h"

namespace orvane {

namespace {

// A free function rather than a coroutine lambda: its parameters are copied into the coroutine's
// frame and so do not depend on the closure that `guard` receives.
QCoro::Task<> deleteLoan(LoansRepository *repository, QString id)
{
    co_await repository->del(std::move(id));
}

QCoro::Task<> deleteTxn(LoansRepository *repository, QString id)
{
    co_await repository->deleteTransaction(std::move(id));
}

} // namespace

LoansBloc::LoansBloc(LoansRepository &repository, ChangeBus &bus)
    : MasterDetailBloc({&LoansState::loans, &LoansState::txns, &LoansState::txnStatus}, bus, DataTopic::loans,
                       LoansRequested {})
    , m_repository(&repository)
{ }

QCoro::Task<QList<LoanAccount>> LoansBloc::fetchList()
{
    return m_repository->list();
}

QCoro::Task<QList<LoanTxn>> LoansBloc::fetchRows(QString id)
{
    return m_repository->transactions(std::move(id));
}

void LoansBloc::dispatch(LoansEvent event)
{
    if (std::holds_alternative<LoansRequested>(event)) {
        auto task = load();
        Q_UNUSED(task);
    } else if (auto *selected = std::get_if<LoanSelected>(&event)) {
        select(selected->id);
    } else if (auto *loan = std::get_if<LoanDeleted>(&event)) {
        auto task = guard([repository = m_repository, id = loan->id] { return deleteLoan(repository, id); });
        Q_UNUSED(task);
    } else if (auto *txn = std::get_if<LoanTxnDeleted>(&event)) {
        auto task = guard([repository = m_repository, id = txn->id] { return deleteTxn(repository, id); });
        Q_UNUSED(task);
    }
}

} // namespace orvane

#include "moc_loans_bloc.cpp"

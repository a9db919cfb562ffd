#include "features/loans/loans_bloc.h"

#include "core/api_result.h"
#include "core/change_bus.h"
#include "data/repositories/loans_repository.h"

#include <algorithm>

namespace orvane {

namespace {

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
    : Bloc(LoansState {})
    , m_repository(&repository)
{
    m_subscription = bus.on({DataTopic::loans}, this, [this](DataTopic) { add(LoansRequested {}); });
}

void LoansBloc::onClose()
{
    QObject::disconnect(m_subscription);
}

void LoansBloc::dispatch(LoansEvent event)
{
    if (std::holds_alternative<LoansRequested>(event)) {
        auto task = load();
        Q_UNUSED(task);
    } else if (auto *selected = std::get_if<LoanSelected>(&event)) {
        LoansState next = state();
        next.selectedId = selected->id;
        next.txnStatus = LoadStatus::loading;
        next.txns.clear();
        next.error.reset();
        emit(std::move(next));
        auto task = loadTxns();
        Q_UNUSED(task);
    } else if (auto *loan = std::get_if<LoanDeleted>(&event)) {
        auto task = guard([repository = m_repository, id = loan->id] { return deleteLoan(repository, id); });
        Q_UNUSED(task);
    } else if (auto *txn = std::get_if<LoanTxnDeleted>(&event)) {
        auto task = guard([repository = m_repository, id = txn->id] { return deleteTxn(repository, id); });
        Q_UNUSED(task);
    }
}

QCoro::Task<> LoansBloc::load()
{
    auto self = selfAs<LoansBloc>();
    if (state().status == LoadStatus::initial) {
        LoansState loading = state();
        loading.status = LoadStatus::loading;
        loading.error.reset();
        emit(std::move(loading));
    }
    auto pending = request(&LoansRepository::list, m_repository);
    ApiResult<QList<LoanAccount>> loans = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    if (!loans) {
        LoansState failed = state();
        failed.status = LoadStatus::failure;
        failed.error = loans.message();
        ++failed.errorRev;
        emit(std::move(failed));
        co_return;
    }
    LoansState next = state();
    next.status = LoadStatus::success;
    next.loans = std::move(loans.value());
    const bool kept = next.selectedId
        && std::any_of(next.loans.begin(), next.loans.end(),
                       [&](const LoanAccount &l) { return l.id == *next.selectedId; });
    if (!kept)
        next.selectedId = next.loans.isEmpty() ? std::nullopt : std::optional<QString>(next.loans.first().id);
    next.error.reset();
    emit(std::move(next));
    co_await loadTxns();
}

QCoro::Task<> LoansBloc::loadTxns()
{
    auto self = selfAs<LoansBloc>();
    const std::optional<QString> asked = state().selectedId;
    if (!asked) {
        LoansState next = state();
        next.txnStatus = LoadStatus::success;
        next.txns.clear();
        next.error.reset();
        emit(std::move(next));
        co_return;
    }
    auto pending = request(&LoansRepository::transactions, m_repository, *asked);
    ApiResult<QList<LoanTxn>> txns = co_await attempt(std::move(pending));
    if (isClosed() || state().selectedId != asked)
        co_return;
    LoansState next = state();
    if (txns) {
        next.txnStatus = LoadStatus::success;
        next.txns = std::move(txns.value());
        next.error.reset();
    } else {
        next.txnStatus = LoadStatus::failure;
        next.error = txns.message();
        ++next.errorRev;
    }
    emit(std::move(next));
}

QCoro::Task<> LoansBloc::guard(std::function<QCoro::Task<>()> action)
{
    auto self = selfAs<LoansBloc>();
    const auto start = [this, &action] {
        return request(action);
    };
    ApiResult<void> done = co_await attempt(start);
    if (done || isClosed())
        co_return;
    LoansState failed = state();
    failed.error = done.message();
    ++failed.errorRev;
    emit(std::move(failed));
}

} // namespace orvane

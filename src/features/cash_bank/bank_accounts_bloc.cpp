#include "features/cash_bank/bank_accounts_bloc.h"

#include "core/api_result.h"
#include "core/change_bus.h"
#include "data/repositories/cash_bank_repository.h"

#include <algorithm>

namespace orvane {

namespace {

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
    : Bloc(BankAccountsState {})
    , m_repository(&repository)
{
    m_subscription =
        bus.on({DataTopic::accounts}, this, [this](DataTopic) { add(BankAccountsRequested {}); });
}

void BankAccountsBloc::onClose()
{
    QObject::disconnect(m_subscription);
}

void BankAccountsBloc::dispatch(BankAccountsEvent event)
{
    if (std::holds_alternative<BankAccountsRequested>(event)) {
        auto task = load();
        Q_UNUSED(task);
    } else if (auto *search = std::get_if<BankAccountsSearchChanged>(&event)) {
        BankAccountsState next = state();
        next.search = search->text;
        next.error.reset();
        emit(std::move(next));
    } else if (auto *selected = std::get_if<BankAccountSelected>(&event)) {
        BankAccountsState next = state();
        next.selectedId = selected->id;
        next.txnStatus = LoadStatus::loading;
        next.txns.clear();
        next.error.reset();
        emit(std::move(next));
        auto task = loadTxns();
        Q_UNUSED(task);
    } else if (auto *account = std::get_if<BankAccountDeleted>(&event)) {
        auto task =
            guard([repository = m_repository, id = account->id] { return deleteAccount(repository, id); });
        Q_UNUSED(task);
    } else if (auto *adjustment = std::get_if<BankAdjustmentDeleted>(&event)) {
        auto task = guard(
            [repository = m_repository, id = adjustment->id] { return deleteAdjustment(repository, id); });
        Q_UNUSED(task);
    }
}

QCoro::Task<> BankAccountsBloc::load()
{
    auto self = selfAs<BankAccountsBloc>();
    if (state().status == LoadStatus::initial) {
        BankAccountsState loading = state();
        loading.status = LoadStatus::loading;
        loading.error.reset();
        emit(std::move(loading));
    }
    auto pending = request(&CashBankRepository::accounts, m_repository);
    ApiResult<QList<BankAccount>> accounts = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    if (!accounts) {
        BankAccountsState failed = state();
        failed.status = LoadStatus::failure;
        failed.error = accounts.message();
        ++failed.errorRev;
        emit(std::move(failed));
        co_return;
    }
    BankAccountsState next = state();
    next.status = LoadStatus::success;
    next.accounts = std::move(accounts.value());
    const bool kept = next.selectedId
        && std::any_of(next.accounts.begin(), next.accounts.end(),
                       [&](const BankAccount &a) { return a.id == *next.selectedId; });
    if (!kept) {
        next.selectedId =
            next.accounts.isEmpty() ? std::nullopt : std::optional<QString>(next.accounts.first().id);
    }
    next.error.reset();
    emit(std::move(next));
    co_await loadTxns();
}

QCoro::Task<> BankAccountsBloc::loadTxns()
{
    auto self = selfAs<BankAccountsBloc>();
    const std::optional<QString> asked = state().selectedId;
    if (!asked) {
        BankAccountsState next = state();
        next.txnStatus = LoadStatus::success;
        next.txns.clear();
        next.error.reset();
        emit(std::move(next));
        co_return;
    }
    auto pending = request(&CashBankRepository::accountTransactions, m_repository, *asked);
    ApiResult<QList<MoneyTxn>> txns = co_await attempt(std::move(pending));
    // The user chose another account meanwhile: this answer is for nobody.
    if (isClosed() || state().selectedId != asked)
        co_return;
    BankAccountsState next = state();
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

QCoro::Task<> BankAccountsBloc::guard(std::function<QCoro::Task<>()> action)
{
    auto self = selfAs<BankAccountsBloc>();
    const auto start = [this, &action] {
        return request(action);
    };
    ApiResult<void> done = co_await attempt(start);
    // On success the repository announces accounts, and the reload follows from that.
    if (!done && !isClosed())
        fail(done.message());
}

void BankAccountsBloc::fail(const QString &message)
{
    BankAccountsState next = state();
    next.error = message;
    ++next.errorRev;
    emit(std::move(next));
}

} // namespace orvane

/*
 * Turns the outcome of a fetch or an action into the next state to publish. Both paths await
 * through attempt() and check isClosed() before they touch the state. A load replaces the state or
 * marks it failed, while an action reports only its failure.
 */
#include "features/cash_bank/money_list_cubit.h"

#include "core/api_result.h"
#include "core/change_bus.h"

namespace orvane {

MoneyListCubit::MoneyListCubit(CashBankRepository &repository, ChangeBus &bus)
    : Cubit(MoneyListState {})
    , m_repository(&repository)
{
    // Subscribing does not load: the status stays initial until load() is called or the topic
    // fires.
    m_subscription = bus.on({DataTopic::accounts}, this, [this](DataTopic) {
        auto task = load();
        Q_UNUSED(task);
    });
}

void MoneyListCubit::onClose()
{
    QObject::disconnect(m_subscription);
}

QCoro::Task<> MoneyListCubit::load()
{
    auto self = selfAs<MoneyListCubit>();
    // Later loads skip this, so the present rows or error stay up until the answer arrives.
    if (state().status == LoadStatus::initial) {
        MoneyListState loading = state();
        loading.status = LoadStatus::loading;
        loading.error.reset();
        emit(std::move(loading));
    }
    const auto start = [this] {
        return request(&MoneyListCubit::fetch, this);
    };
    ApiResult<MoneyListState> fetched = co_await attempt(start);
    if (isClosed())
        co_return;
    if (fetched) {
        MoneyListState next = std::move(fetched.value());
        // Keeps the count rising across loads: after two failures it stays 2, and the next makes
        // it 3.
        next.errorRev = state().errorRev;
        emit(std::move(next));
        co_return;
    }
    MoneyListState failed = state();
    failed.status = LoadStatus::failure;
    failed.error = fetched.message();
    ++failed.errorRev;
    emit(std::move(failed));
}

QCoro::Task<> MoneyListCubit::run(std::function<QCoro::Task<>()> action)
{
    auto self = selfAs<MoneyListCubit>();
    const auto start = [this, &action] {
        return request(action);
    };
    ApiResult<void> done = co_await attempt(start);
    if (done || isClosed())
        co_return;
    MoneyListState failed = state();
    failed.error = done.message();
    ++failed.errorRev;
    emit(std::move(failed));
}

} // namespace orvane

#include "moc_money_list_cubit.cpp"

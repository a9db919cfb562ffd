#include "features/payments/payments_bloc.h"

#include "core/api_result.h"
#include "core/change_bus.h"
#include "data/repositories/payments_repository.h"

namespace orvane {

PaymentsBloc::PaymentsBloc(PaymentsRepository &repository, ChangeBus &bus, QString type)
    : Bloc(PaymentsState {})
    , m_repository(&repository)
    , m_type(std::move(type))
{
    m_subscription = bus.on({DataTopic::payments}, this, [this](DataTopic) { add(PaymentsRequested {}); });
}

void PaymentsBloc::onClose()
{
    QObject::disconnect(m_subscription);
}

void PaymentsBloc::dispatch(PaymentsEvent event)
{
    if (std::holds_alternative<PaymentsRequested>(event)) {
        auto task = load();
        Q_UNUSED(task);
    } else if (auto *period = std::get_if<PaymentsPeriodChanged>(&event)) {
        PaymentsState next = state();
        next.range = period->range;
        next.status = LoadStatus::loading;
        next.error.reset();
        emit(std::move(next));
        auto task = load();
        Q_UNUSED(task);
    } else if (auto *search = std::get_if<PaymentsSearchChanged>(&event)) {
        PaymentsState next = state();
        next.search = search->text;
        next.error.reset();
        emit(std::move(next));
    } else if (auto *deleted = std::get_if<PaymentDeleted>(&event)) {
        auto task = remove(deleted->id);
        Q_UNUSED(task);
    }
}

QCoro::Task<> PaymentsBloc::load()
{
    auto self = selfAs<PaymentsBloc>();
    if (state().status == LoadStatus::initial) {
        PaymentsState loading = state();
        loading.status = LoadStatus::loading;
        emit(std::move(loading));
    }
    const PeriodRange asked = state().range;
    auto pending = request(&PaymentsRepository::list, m_repository, m_type,
                           std::optional<QString>(asked.from), std::optional<QString>(asked.to));
    ApiResult<QList<Payment>> listed = co_await attempt(std::move(pending));
    if (isClosed() || state().range != asked)
        co_return;
    if (!listed) {
        fail(listed.message());
        co_return;
    }
    PaymentsState next = state();
    next.status = LoadStatus::success;
    next.payments = std::move(listed.value());
    next.error.reset();
    emit(std::move(next));
}

QCoro::Task<> PaymentsBloc::remove(QString id)
{
    auto self = selfAs<PaymentsBloc>();
    auto pending = request(&PaymentsRepository::del, m_repository, std::move(id));
    ApiResult<void> done = co_await attempt(std::move(pending));
    // A success publishes the payments topic, which reloads the list.
    if (!done && !isClosed()) {
        PaymentsState next = state();
        next.error = done.message();
        ++next.errorRev;
        emit(std::move(next));
    }
}

void PaymentsBloc::fail(const QString &message)
{
    PaymentsState next = state();
    next.status = LoadStatus::failure;
    next.error = message;
    ++next.errorRev;
    emit(std::move(next));
}

} // namespace orvane

#include "moc_payments_bloc.cpp"

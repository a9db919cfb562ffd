/*
 * Turns each payments event into a call on the shared period-list base, and supplies the two
 * repository calls behind it: a fetch by direction and period, and a delete by id. The direction
 * is fixed at construction, so one instance serves one list.
 */
#include "features/payments/payments_bloc.h"

#include "core/state/overloaded.h"
#include "data/repositories/payments_repository.h"

namespace orvane {

PaymentsBloc::PaymentsBloc(PaymentsRepository &repository, ChangeBus &bus, QString type)
    : PeriodListBloc(&PaymentsState::payments, &bus, DataTopic::payments, PaymentsRequested {})
    , m_repository(&repository)
    , m_type(std::move(type))
{ }

void PaymentsBloc::dispatch(PaymentsEvent event)
{
    // The visitor has no catch-all, so an event added to PaymentsEvent does not compile until it
    // is handled here.
    std::visit(Overloaded {
                   [this](const PaymentsRequested &) { reload(); },
                   [this](const PaymentsPeriodChanged &e) { changePeriod(e.range); },
                   [this](const PaymentsSearchChanged &e) { changeSearch(e.text); },
                   [this](const PaymentDeleted &e) { remove(e.id); },
               },
               event);
}

QCoro::Task<QList<Payment>> PaymentsBloc::fetch(PeriodRange range)
{
    return m_repository->list(m_type, range.from, range.to);
}

QCoro::Task<> PaymentsBloc::erase(QString id)
{
    return m_repository->del(std::move(id));
}

} // namespace orvane

#include "moc_payments_bloc.cpp"

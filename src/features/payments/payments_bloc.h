#pragma once

#include "features/payments/payments_state.h"
#include "shared/period_list_bloc.h"

namespace orvane {

class PaymentsRepository;

// The payments list's holder for one direction ("in" or "out"). Reloads on every payments notice.
class PaymentsBloc : public PeriodListBloc<PaymentsEvent, PaymentsState, Payment>
{
    Q_OBJECT

public:
    PaymentsBloc(PaymentsRepository &repository, ChangeBus &bus, QString type);

protected:
    void dispatch(PaymentsEvent event) override;
    QCoro::Task<QList<Payment>> fetch(PeriodRange range) override;
    QCoro::Task<> erase(QString id) override;

private:
    PaymentsRepository *m_repository;
    QString m_type;
};

} // namespace orvane

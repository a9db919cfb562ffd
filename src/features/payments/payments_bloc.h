#pragma once

#include "core/state/bloc.h"
#include "features/payments/payments_state.h"

#include <QMetaObject>

#include <QCoroTask>

namespace orvane {

class PaymentsRepository;

// The payments list's holder for one direction ("in" or "out"). Reloads on every payments notice; an answer
// (or failure) for a period no longer shown is dropped.
class PaymentsBloc : public Bloc<PaymentsEvent, PaymentsState>
{
    Q_OBJECT

public:
    PaymentsBloc(PaymentsRepository &repository, ChangeBus &bus, QString type);

protected:
    void dispatch(PaymentsEvent event) override;
    void onClose() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> remove(QString id);
    void fail(const QString &message);

    PaymentsRepository *m_repository;
    QString m_type;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane

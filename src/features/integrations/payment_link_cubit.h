#pragma once

#include "core/state/cubit.h"
#include "features/integrations/payment_link_state.h"

#include <QCoroTask>

namespace orvane {

class IntegrationsRepository;

// Makes (or finds) the payment link of one invoice and asks whether it has been paid. Nothing polls.
class PaymentLinkCubit : public Cubit<PaymentLinkState>
{
public:
    PaymentLinkCubit(IntegrationsRepository &repository, QString invoiceId);

    QCoro::Task<> load();
    // Ignored without a link or while a check runs.
    QCoro::Task<> check();

private:
    IntegrationsRepository *m_repository;
    QString m_invoiceId;
};

} // namespace orvane

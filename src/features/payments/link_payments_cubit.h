#pragma once

#include "core/state/cubit.h"
#include "features/payments/link_payments_state.h"

#include <QCoroTask>

namespace orvane {

class PaymentsRepository;

// Sets the party's recorded payments against one document and saves the document's complete set of links.
class LinkPaymentsCubit : public Cubit<LinkPaymentsState>
{
    Q_OBJECT

public:
    LinkPaymentsCubit(PaymentsRepository &repository, QString invoiceId);

    QCoro::Task<> load();
    void amountChanged(const QString &paymentId, const QString &text);
    // Fills the payments in list order until the due amount is covered; the others lose their entry.
    void fill();
    // Ignored while a save runs or while there is a problem.
    QCoro::Task<> save();

private:
    PaymentsRepository *m_repository;
    QString m_invoiceId;
};

} // namespace orvane

#include "features/payments/payments_state.h"

#include "data/models/money.h"

namespace orvane {

QList<Payment> PaymentsState::visible() const
{
    const QString wanted = search.trimmed().toLower();
    if (wanted.isEmpty())
        return payments;
    QList<Payment> shown;
    for (const Payment &p : payments) {
        if (p.partyName.toLower().contains(wanted) || p.number.toLower().contains(wanted))
            shown << p;
    }
    return shown;
}

double PaymentsState::total() const
{
    double sum = 0;
    for (const Payment &p : payments)
        sum += p.baseAmount;
    return roundMoney(sum);
}

} // namespace orvane

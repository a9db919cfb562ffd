/*
 * Derives the searched list and the rounded period total from the loaded payments, computing both
 * afresh on each call.
 */
#include "features/payments/payments_state.h"

#include "core/entry_search.h"
#include "data/models/money.h"

namespace orvane {

QList<Payment> PaymentsState::visible() const
{
    return entriesMatching(payments, search, &Payment::partyName, &Payment::number);
}

double PaymentsState::total() const
{
    double sum = 0;
    for (const Payment &p : payments)
        sum += p.baseAmount;
    return roundMoney(sum);
}

} // namespace orvane

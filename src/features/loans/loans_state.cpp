/*
 * Derives two things from the loans list: the balance sum, 0 for an empty list, and the chosen
 * entry.
 */
#include "features/loans/loans_state.h"

#include "core/entry_search.h"

namespace orvane {

double LoansState::totalOutstanding() const
{
    double total = 0;
    for (const LoanAccount &loan : loans)
        total += loan.balance;
    return total;
}

const LoanAccount *LoansState::selected() const
{
    return entryWithId(loans, selectedId);
}

} // namespace orvane

#include "features/loans/loans_state.h"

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
    if (!selectedId)
        return nullptr;
    for (const LoanAccount &loan : loans) {
        if (loan.id == *selectedId)
            return &loan;
    }
    return nullptr;
}

} // namespace orvane

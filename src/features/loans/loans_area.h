#pragma once

#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/loans_repository.h"

namespace orvane {

class AppContext;

// The loans page's repositories: loans, and the bank accounts a loan is received in or repaid from.
struct LoansArea
{
    explicit LoansArea(AppContext &app);

    LoansRepository loans;
    CashBankRepository cashBank;
};

} // namespace orvane

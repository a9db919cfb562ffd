#pragma once

#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"

namespace orvane {

class AppContext;

// What the accounting pages share: journals, ledger accounts and currencies, and the bank accounts a
// journal line can move.
struct AccountingArea
{
    explicit AccountingArea(AppContext &app);

    AccountingRepository accounting;
    CashBankRepository cashBank;
};

} // namespace orvane

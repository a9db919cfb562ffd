#pragma once

#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/firm_repository.h"

namespace orvane {

class AppContext;

// The expense pages' repositories: expenses with their categories and items, the bank accounts an expense
// is paid from, and the firm whose GST flag the expense form follows.
struct ExpensesArea
{
    explicit ExpensesArea(AppContext &app);

    ExpensesRepository expenses;
    CashBankRepository cashBank;
    FirmRepository firm;
};

} // namespace orvane

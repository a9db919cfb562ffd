#pragma once

#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/firm_repository.h"

namespace orvane {

class AppContext;
class FileDialogs;

// The expense pages' repositories: expenses with their categories and items, the bank accounts an expense
// is paid from, the firm whose GST flag the expense form follows, and the store and dialogs of the bills
// attached to an expense.
struct ExpensesArea
{
    explicit ExpensesArea(AppContext &app);

    ExpensesRepository expenses;
    CashBankRepository cashBank;
    FirmRepository firm;
    FilesRepository files;
    FileDialogs *dialogs;
};

} // namespace orvane

#pragma once

#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"

namespace orvane {

class AppContext;

// What the till stands on: sale invoices (bills), items and bank accounts.
struct PosArea
{
    explicit PosArea(AppContext &app);

    InvoicesRepository invoices;
    ItemsRepository items;
    CashBankRepository cashBank;
};

} // namespace orvane

#pragma once

#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/reports_repository.h"

namespace orvane {

class AppContext;

// What the report pages use: the reports repository and those of the selector's choices.
struct ReportsArea
{
    explicit ReportsArea(AppContext &app);

    ReportsRepository reports;
    PartiesRepository parties;
    CashBankRepository cashBank;
    ItemsRepository items;
};

} // namespace orvane

#pragma once

#include "data/repositories/accounting_repository.h"
#include "data/repositories/parties_repository.h"

namespace orvane {

class AppContext;

// What the parties pages share: the parties repository, and the accounting one for the currencies the party
// dialog offers.
struct PartiesArea
{
    explicit PartiesArea(AppContext &app);

    PartiesRepository parties;
    AccountingRepository accounting;
};

} // namespace orvane

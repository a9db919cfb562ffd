#pragma once

#include "data/repositories/firm_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/utilities_repository.h"

namespace orvane {

class AppContext;

// What the utility pages share: the housekeeping and firm repositories.
struct UtilitiesArea
{
    explicit UtilitiesArea(AppContext &app);

    UtilitiesRepository utilities;
    FirmRepository firm;
    ItemsRepository items;
};

} // namespace orvane

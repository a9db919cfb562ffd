#pragma once

#include "data/repositories/items_repository.h"

namespace orvane {

class AppContext;

// What the godowns page stands on: the items repository, which serves stores and their stock.
struct StockArea
{
    explicit StockArea(AppContext &app);

    ItemsRepository items;
};

} // namespace orvane

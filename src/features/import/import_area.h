#pragma once

#include "data/repositories/items_repository.h"

namespace orvane {

class AppContext;

// What the import and export pages share: the items repository the export reads.
struct ImportArea
{
    explicit ImportArea(AppContext &app);

    ItemsRepository items;
};

} // namespace orvane

#pragma once

#include "data/repositories/files_repository.h"
#include "data/repositories/items_repository.h"

namespace orvane {

class AppContext;

// What the items pages share: the items and files repositories.
struct ItemsArea
{
    explicit ItemsArea(AppContext &app);

    ItemsRepository items;
    FilesRepository files;
};

} // namespace orvane

#pragma once

#include "data/repositories/utilities_repository.h"

namespace orvane {

class AppContext;

// What the companies and users pages share: the repository that restores a backup into a new company.
struct TeamArea
{
    explicit TeamArea(AppContext &app);

    UtilitiesRepository utilities;
};

} // namespace orvane

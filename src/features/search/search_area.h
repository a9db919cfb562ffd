#pragma once

#include "data/repositories/utilities_repository.h"

namespace orvane {

class AppContext;

// What quick search needs: the repository that searches.
struct SearchArea
{
    explicit SearchArea(AppContext &app);

    UtilitiesRepository utilities;
};

} // namespace orvane

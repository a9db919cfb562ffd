#pragma once

#include "data/repositories/utilities_repository.h"

namespace orvane {

class AppContext;

// What the reminder pages share: the repository they read and mark through.
struct RemindersArea
{
    explicit RemindersArea(AppContext &app);

    UtilitiesRepository utilities;
};

} // namespace orvane

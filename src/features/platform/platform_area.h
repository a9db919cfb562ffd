#pragma once

#include "data/repositories/platform_repository.h"

namespace orvane {

class AppContext;

// What the master console's pages share: the platform's repository.
struct PlatformArea
{
    explicit PlatformArea(AppContext &app);

    PlatformRepository platform;
};

} // namespace orvane

#pragma once

#include "data/repositories/tally_repository.h"

namespace orvane {

class AppContext;

// What the connector's pages share: the repository behind the waiting entries of each company.
struct TallyArea
{
    explicit TallyArea(AppContext &app);

    TallyRepository repository;
};

} // namespace orvane

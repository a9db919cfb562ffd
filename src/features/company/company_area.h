#pragma once

#include "data/repositories/firm_repository.h"

namespace orvane {

class AppContext;

// What the company pages share: the firm's repository.
struct CompanyArea
{
    explicit CompanyArea(AppContext &app);

    FirmRepository firm;
};

} // namespace orvane

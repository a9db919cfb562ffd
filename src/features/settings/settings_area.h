#pragma once

#include "data/repositories/firm_repository.h"

namespace orvane {

class AppContext;

// What the settings page works with: the firm's repository.
struct SettingsArea
{
    explicit SettingsArea(AppContext &app);

    FirmRepository firm;
};

} // namespace orvane

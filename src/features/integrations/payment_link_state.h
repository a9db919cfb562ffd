#pragma once

#include "core/change_bus.h"
#include "data/models/integrations.h"

#include <QString>

#include <optional>

namespace orvane {

// One invoice's online payment link and the last failed check to show.
struct PaymentLinkState
{
    LoadStatus status = LoadStatus::loading;
    std::optional<PaymentLink> link; // none until made
    bool busy = false;
    std::optional<QString> error;
    int revision = 0;

    bool operator==(const PaymentLinkState &) const = default;
};

} // namespace orvane

#pragma once

#include "core/change_bus.h"
#include "data/models/integrations.h"

#include <QString>

#include <optional>

namespace orvane {

// Where one document stands with its e-invoice and e-way bill, and the last outcome to show.
struct EinvoiceState
{
    LoadStatus status = LoadStatus::loading;
    std::optional<EinvoiceInfo> info; // none until loaded
    bool busy = false;
    std::optional<QString> message; // a success to show
    std::optional<QString> error; // a failure to show (or, after a failed load, the body's text)
    int revision = 0; // moves on with every outcome to show once

    bool operator==(const EinvoiceState &) const = default;
};

} // namespace orvane

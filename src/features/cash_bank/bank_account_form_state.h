#pragma once

#include "core/change_bus.h"

#include <QString>

#include <optional>

namespace orvane {

// The bank account dialog's state. `error` is never carried over by a change.
struct BankAccountFormState
{
    QString openingDate; // yyyy-MM-dd
    bool showMore = false; // the five detail boxes are shown
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> error;

    bool operator==(const BankAccountFormState &) const = default;
};

} // namespace orvane

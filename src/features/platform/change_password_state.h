#pragma once

#include "core/change_bus.h"

#include <QString>

#include <optional>

namespace orvane {

// Where a password change stands: idle, being sent, done, or refused with the server's message.
struct ChangePasswordState
{
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> error;

    bool operator==(const ChangePasswordState &) const = default;
};

} // namespace orvane

#pragma once

#include "core/change_bus.h"

#include <QString>

#include <optional>

namespace orvane {

// The state of one sign-in or registration form.
struct AuthFormState
{
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> error;
    bool obscurePassword = true;
    std::optional<QString> stateCode; // the GST state chosen on the registration page

    bool operator==(const AuthFormState &) const = default;
};

} // namespace orvane

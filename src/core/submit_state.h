#pragma once

#include "core/change_bus.h"

#include <QString>

#include <optional>

namespace orvane {

// The state of one action and its outcome.
template<typename R>
struct SubmitState
{
    SubmitStatus status = SubmitStatus::idle;
    std::optional<R> result; // in success
    std::optional<QString> error; // in failure

    bool operator==(const SubmitState &) const = default;
};

} // namespace orvane

#pragma once

#include "core/change_bus.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvane {

class StateSwitcher;

// What `switcher` shows for content not held yet: the failure with a Retry that calls `retry` when `status`
// failed ("Could not load" when the error came without a message), else the loading view, left in place
// while it is shown.
void showWaiting(StateSwitcher &switcher, LoadStatus status, const std::optional<QString> &error,
                 std::function<void()> retry);

} // namespace orvane

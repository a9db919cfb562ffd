#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The app PIN lock of this device.
struct AppLockState
{
    bool loaded = false; // the record has been looked up
    bool hasPin = false;
    bool locked = false;
    int failedAttempts = 0; // wrong PINs since the lock was last reset
    // Before this moment of the lock's monotonic clock (milliseconds) no PIN is checked.
    std::optional<qint64> lockedUntil;
    std::optional<QString> message; // shown under the PIN box
    int revision = 0; // raised with every published state, so a repeated message shows again

    bool operator==(const AppLockState &) const = default;
};

} // namespace orvane

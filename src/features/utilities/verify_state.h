#pragma once

#include "core/change_bus.h"
#include "data/models/utilities.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The firm's checks as the server last answered them, and whether a repair runs. `fixRev` counts the
// repairs that finished.
struct VerifyState
{
    LoadStatus status = LoadStatus::loading;
    QList<VerifyCheck> checks;
    bool fixing = false;
    int fixRev = 0;
    std::optional<QString> error;

    // Every check passes (also when there are none).
    bool allOk() const
    {
        for (const VerifyCheck &c : checks) {
            if (!c.ok())
                return false;
        }
        return true;
    }
    // Some check that found problems can repair them.
    bool canFix() const
    {
        for (const VerifyCheck &c : checks) {
            if (!c.ok() && c.fixable)
                return true;
        }
        return false;
    }

    bool operator==(const VerifyState &) const = default;
};

} // namespace orvane

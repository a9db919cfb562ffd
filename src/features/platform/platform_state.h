#pragma once

#include "core/change_bus.h"
#include "data/models/tenant.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The master console: the businesses matching the search box, and whether a change is under way.
struct PlatformState
{
    LoadStatus status = LoadStatus::loading;
    QList<Tenant> tenants; // in the server's order
    QString search; // the search box's current text
    bool busy = false; // a change (a sign-up) is under way
    std::optional<QString> error; // the last load error
    int errorRev = 0; // raised by one for each load error shown as a notice

    bool operator==(const PlatformState &) const = default;
};

} // namespace orvane

#pragma once

#include "core/change_bus.h"
#include "data/models/tenant.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The audit log as last loaded.
struct AuditState
{
    LoadStatus status = LoadStatus::loading;
    QList<AuditEntry> entries; // in the server's order
    std::optional<QString> error;

    bool operator==(const AuditState &) const = default;
};

} // namespace orvane

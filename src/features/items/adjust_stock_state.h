#pragma once

#include "core/change_bus.h"

#include <QString>

#include <optional>

namespace orvane {

// The choices of the stock adjustment dialog and where its save stands.
struct AdjustStockState
{
    QString type = QStringLiteral("add"); // "add" or "reduce"
    QString date; // yyyy-MM-dd
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> error;

    bool operator==(const AdjustStockState &) const = default;
};

} // namespace orvane

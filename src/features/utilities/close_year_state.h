#pragma once

#include "core/change_bus.h"
#include "data/models/company.h"

#include <QString>

#include <optional>

namespace orvane {

// The year-end page: the books' closing date now, the dates chosen for closing and for a new company's
// first day, and the last action's outcome.
struct CloseYearState
{
    LoadStatus loadStatus = LoadStatus::loading;
    std::optional<QString> lockDate; // none: the books are open
    QString lockUpTo;
    QString newYearStart;
    QString firmName;
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> message;
    std::optional<Company> created;
    std::optional<QString> error;

    bool operator==(const CloseYearState &) const = default;
};

} // namespace orvane

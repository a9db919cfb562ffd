#pragma once

#include "core/change_bus.h"
#include "data/models/report.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The server's report catalogue.
struct ReportCatalogState
{
    LoadStatus status = LoadStatus::loading;
    QList<ReportDef> reports; // in the server's order
    std::optional<QString> error;

    bool operator==(const ReportCatalogState &) const = default;
};

} // namespace orvane

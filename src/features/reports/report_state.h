#pragma once

#include "core/change_bus.h"
#include "data/models/report.h"
#include "shared/period_range.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// One selector choice: (id, name).
using ReportOption = QPair<QString, QString>;

// One open report.
struct ReportState
{
    std::optional<ReportDef> def; // none until the catalogue answered
    PeriodRange range = PeriodRange::of(Period::thisMonth);
    LoadStatus status = LoadStatus::loading;
    std::optional<ReportData> data; // the last accepted result
    // What `data` covers, as its printout and workbook name it below the report's title: the period when
    // the report takes one ("01/04/2026 to 30/04/2026"), then the chosen party (its name, GSTIN and
    // address), bank account (its name, number and bank) or item (its name).
    QStringList dataAbout;
    QList<ReportOption> options;
    std::optional<QString> selectedId;
    std::optional<QString> error;

    // A party, item or bank account must be chosen and none is.
    bool awaitingSelection() const { return def && def->selectionRequired() && !selectedId; }

    bool operator==(const ReportState &) const = default;
};

} // namespace orvane

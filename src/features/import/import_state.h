#pragma once

#include "core/change_bus.h"
#include "features/import/column_matching.h"
#include "features/import/import_spec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// A row the server refused: its line (none when the answer named no row that was sent), name and message.
struct ImportFailure
{
    std::optional<int> line;
    QString name;
    QString message;

    bool operator==(const ImportFailure &) const = default;
};

// One import screen's state: the rows read, the file's problem, the import request and its result, and
// the column match of a spreadsheet.
struct ImportState
{
    QList<ImportRow> rows;
    std::optional<QString> error;
    SubmitStatus status = SubmitStatus::idle;
    std::optional<int> created;
    QList<ImportFailure> failures;
    std::optional<QString> importError;
    QStringList header;
    ColumnMapping mapping;
    std::optional<QString> note;
    bool swapOffered = false;
    bool reading = false; // a picked file is being read away from the screen; Cancel stops it
    bool matching = false; // a changed match is being applied to the rows read; Cancel goes back
    qint64 rowsRead = 0; // rows read or matched so far while reading or matching
    quint64 unreadable = 0; // raised each time a file could not be read for a reason other than its format
    qint64 importDone = 0; // records the service has gone through while the import request runs
    qint64 importTotal = 0; // records it is going through; 0 until it says

    QList<ImportRow> valid() const;
    QList<ImportRow> invalid() const;
    // The spreadsheet's header cells that feed no column of the import, in file order; an empty cell reads
    // "Column " and its position from 1. Their values are not imported.
    QStringList unmatchedColumns() const;

    bool operator==(const ImportState &) const = default;
};

} // namespace orvane

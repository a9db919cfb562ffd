#pragma once

#include "features/import/column_matching.h"
#include "features/import/import_spec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvane {

// A picked spreadsheet read, matched and checked in one pass: its header row (empty when the file has no
// rows), the column match used, and the checked rows when that match feeds the name column. Only the
// checked rows are held; the file's own table never is.
struct MatchedFile
{
    QStringList header;
    ColumnMapping mapping;
    bool named = false; // whether the match feeds the definition's name column
    QList<ImportRow> rows;
};

// Reads a CSV file or a workbook as readTable does (and throws as it does), matches its columns with
// `mapping` or, without one, with autoMap on its header, and checks each row as applyMapping followed by
// ImportSpec::read would. `onRow`, when given, sees every row read (it may throw to stop).
MatchedFile readMatched(const QByteArray &bytes, const QString &fileName, const ImportSpec &spec,
                        const std::optional<ColumnMapping> &mapping = std::nullopt,
                        const std::function<void()> &onRow = {});

} // namespace orvane

#pragma once

#include "features/import/column_matching.h"

#include <QList>
#include <QStringList>

namespace orvane {

// Rewrites a file's rows one at a time into a definition's column order, each value trimmed and cleaned for
// its column: what applyMapping does for every row of a table, without holding the table.
class RowMapper
{
public:
    RowMapper(const ImportSpec &spec, const ColumnMapping &mapping);

    // The row's cells under the definition's labels; valid until the next call.
    const QStringList &map(const QStringList &row);
    // The same for a CSV row's cells read in place (parseCsvCells): the texts are written into the cells
    // kept from the row before, so that a row costs no new strings.
    const QStringList &map(const CsvCells &row);

private:
    QList<int> m_positions; // per label; -1 for none
    QList<CellKind> m_kinds;
    QStringList m_cells;
};

} // namespace orvane

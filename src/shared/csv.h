#pragma once

#include <QList>
#include <QStringList>

namespace orvane {

using CsvTable = QList<QStringList>;

// Reads comma-separated text: quoted cells may hold commas, quotes (doubled) and line breaks; cells are
// trimmed (a leading byte-order mark too); rows whose cells are all empty are dropped. Never fails.
CsvTable parseCsv(const QString &text);

// Writes rows joined with CRLF, cells joined with ","; a cell holding a quote, comma or line break is quoted
// with its quotes doubled. A text cell that a spreadsheet would run as a formula (starting with "=", "+",
// "-", "@", a tab or a carriage return, and not a plain number) is written with a leading "'".
QString toCsv(const CsvTable &table);

} // namespace orvane

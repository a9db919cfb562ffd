#pragma once

#include "shared/csv.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace orvane {

// The limits for files from outside; going past one is a format error "That file is too large to import.".
constexpr qint64 kMaxImportFileBytes = 100LL * 1024 * 1024; // a picked file
constexpr qint64 kMaxXlsxPartBytes = 256LL * 1024 * 1024; // one part of a workbook, inflated
constexpr qint64 kMaxXlsxInflation = 200; // inflated size over packed size, per part
constexpr qsizetype kMaxImportRows = 1'048'576;
constexpr int kMaxXlsxColumns = 16'384; // A to XFD

// A picked spreadsheet as a table of trimmed texts: ".xlsx" (any case) is read as a workbook, ".xls" is
// refused, anything else (a name without a dot too) is read as UTF-8 CSV. Rows with only empty cells are
// left out. Throws FormatError with a message for the user; a broken shared-string reference or
// relationship is thrown as another error.
CsvTable readTable(const QByteArray &bytes, const QString &fileName);

// What readTable gives, handed on one row at a time as it is read (the table is never held whole). The
// row passed is valid only during the call.
using TableRowSink = std::function<void(const QStringList &row)>;
void readTableRows(const QByteArray &bytes, const QString &fileName, const TableRowSink &onRow);
// The same, but a CSV file's rows come to `onCsvRow` with their cells read in place (parseCsvCells).
void readTableRows(const QByteArray &bytes, const QString &fileName, const TableRowSink &onRow,
                   const CsvCellsSink &onCsvRow);

// The first sheet of a workbook, streamed part by part out of the archive (no DOM, no DTD).
CsvTable _readXlsx(const QByteArray &bytes);
void _readXlsxRows(const QByteArray &bytes, const TableRowSink &onRow);

// A numeric cell's raw value as the import shows it: 1500, -3, 12.5, 0.3; what does not read as a finite
// number stays as it is.
QString _xlsxNumberText(const QString &raw);

} // namespace orvane

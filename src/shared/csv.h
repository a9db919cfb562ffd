#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <functional>

namespace orvane {

using CsvTable = QList<QStringList>;

// Reads comma-separated text: quoted cells may hold commas, quotes (doubled) and line breaks; cells are
// trimmed (a leading byte-order mark too); rows whose cells are all empty are dropped. Never fails.
CsvTable parseCsv(const QString &text);

// The same rows read from UTF-8 bytes and handed on one at a time as they end, so that a big file's table is
// never held whole; the sink may take the row's cells (a new list is started after it). A malformed byte
// reads as U+FFFD.
using CsvRowSink = std::function<void(QStringList &row)>;
void parseCsvRows(QByteArrayView utf8, const CsvRowSink &onRow);

// The same rows with each cell's UTF-8 bytes read in place, in the text or in a buffer of the row's (a cell
// made of several runs, such as one with a doubled quote), trimmed of ASCII white space; csvCellText gives
// the text parseCsvRows would. The cells are valid only during the call.
using CsvCells = QList<QByteArrayView>;
using CsvCellsSink = std::function<void(const CsvCells &row)>;
void parseCsvCells(QByteArrayView utf8, const CsvCellsSink &onRow);
QString csvCellText(QByteArrayView cell);

// Writes rows joined with CRLF, cells joined with ","; a cell holding a quote, comma or line break is quoted
// with its quotes doubled. A text cell that a spreadsheet would run as a formula (starting with "=", "+",
// "-", "@", a tab or a carriage return, and not a plain number) is written with a leading "'".
QString toCsv(const CsvTable &table);

} // namespace orvane

#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace orvane {

struct TableExport;

// The printed table: A4 (landscape from 7 columns), the firm's name, title and subtitle on every page, the
// heading row repeated on every page, "Page N of M" at the foot. Throws std::runtime_error when the fonts
// cannot be loaded.
QByteArray buildTablePdf(const TableExport &data, const QString &firmName);

// The text of one value in the printed table: none empty, whole numbers as digits, other numbers with two
// decimals, anything else as its text.
QString pdfCellText(const QVariant &value);

} // namespace orvane

#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace orvane {

// The rows a list currently shows, as handed to the spreadsheet and PDF writers. Values are numbers, texts,
// invalid QVariants (none) or anything else (written as its text). A row may be shorter or longer than
// `headers`; each writer takes the values the row has.
struct TableExport
{
    QString title;
    std::optional<QString> subtitle;
    QStringList headers;
    QList<QVariantList> rows;
    // Lines the workbook writes above the header row, one a row in its first column (the report viewer's
    // firm, title, period and what the report is about). With any, the header row follows one empty row
    // below them and it is what stays in view; without, the header row is row 1.
    QStringList heading;

    // The title lower-cased with every run of characters other than a-z and 0-9 turned into one "-" and a
    // "-" at either end removed: "Sale Invoices" -> "sale-invoices".
    QString fileBase() const;
};

// The sheet name of a title: \ / ? * [ ] : become spaces, trimmed, at most 31 characters, "Sheet1" if empty.
QString sheetName(const QString &title);

// Removes the characters a workbook cannot hold (U+0000-U+0008, U+000B, U+000C, U+000E-U+001F).
QString stripControlChars(const QString &text);

// The workbook: one sheet named after the title, the headers as a bold row 1 (below the heading lines when
// there are any) that stays in view (frozen), each row below it, empty rows too; numbers as numbers with all
// their digits, none and empty texts left out, control characters removed. Throws std::runtime_error only
// when the temporary file it is assembled in cannot be written.
QByteArray buildXlsx(const TableExport &data);

} // namespace orvane

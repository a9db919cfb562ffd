#pragma once

#include "shared/csv.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvane {

// One data row of an import as read: its line in the table read (the header is line 1), its name cell,
// and either the record for the server or the first problem found.
struct ImportRow
{
    int line = 0;
    QString name;
    QJsonObject values; // empty when the row has a problem
    std::optional<QString> error;

    bool valid() const { return !error.has_value(); }
    bool operator==(const ImportRow &) const = default;
};

// What differs between importing parties and importing items.
struct ImportSpec
{
    using Converter = std::function<QJsonObject(const QHash<QString, QString> &values)>;

    QString title;
    QString kind; // "party" or "item"
    QString path; // the endpoint that takes the rows
    QString key; // the list's name in the request body
    QString sampleFileName;
    QStringList columns; // the first is the name column
    CsvTable sampleRows;
    Converter converter; // throws FormatError with the row's first problem

    // One ImportRow per row after the header. Throws FormatError when no header cell names the name column.
    QList<ImportRow> read(const CsvTable &rows) const;
    // The labels followed by their two sample rows, as CSV.
    QString sampleCsv() const;
};

const ImportSpec &partyImportSpec();
const ImportSpec &itemImportSpec();

// The label's cell, trimmed; throws FormatError "<label> is required" when it is empty.
QString _required(const QHash<QString, QString> &values, const QString &label);
// The label's cell as a number, none when empty; throws FormatError "<label> "<text>" is not a valid
// number" when it does not read or is negative.
std::optional<double> _number(const QHash<QString, QString> &values, const QString &label);

} // namespace orvane

/*
 * Turns JSON report values into display text and whole reports into export tables. A report is
 * walked row by row and, within a row, in column order, so a cell's position comes from the column
 * list and not from the JSON object. Real numbers in numeric columns pass straight into the table
 * as doubles; the rest goes through reportCell.
 */
#include "shared/report_cell.h"

#include "data/models/report.h"
#include "shared/format.h"
#include "shared/table_export.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane {

namespace {

// Arrays and objects come out as compact JSON on one line; null and undefined reach the default
// case and give an empty string.
QString ownText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

} // namespace

bool isNumericReportType(const QString &type)
{
    return type == QLatin1String("money") || type == QLatin1String("qty") || type == QLatin1String("number");
}

QString reportCell(const QJsonValue &value, const QString &type)
{
    if (value.isNull() || value.isUndefined())
        return QString();
    // A number under another type, say "date", matches none of these names and drops to ownText,
    // which prints it with numText.
    if (value.isDouble()) {
        const double v = value.toDouble();
        if (type == QLatin1String("money"))
            return money(v);
        if (type == QLatin1String("qty"))
            return qty(v);
        if (type == QLatin1String("number"))
            return numText(v);
    }
    if (type == QLatin1String("date") && value.isString()) {
        const QString text = value.toString();
        // The first ten characters are enough, so "2026-03-31T09:30:00" also gives "31/03/2026"; a
        // text that is no valid date falls through unchanged.
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (date.isValid())
            return date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return ownText(value);
}

TableExport reportTable(const ReportData &data)
{
    TableExport out;
    out.title = data.title;
    for (const ReportColumn &column : data.columns)
        out.headers.append(column.label);
    for (const QJsonObject &row : data.rows) {
        QVariantList cells;
        cells.reserve(data.columns.size());
        for (const ReportColumn &column : data.columns) {
            const QJsonValue value = row.value(column.key);
            if (isNumericReportType(column.type) && value.isDouble())
                cells.append(value.toDouble());
            else
                cells.append(reportCell(value, column.type));
        }
        out.rows.append(std::move(cells));
    }
    return out;
}

} // namespace orvane

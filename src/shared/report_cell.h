#pragma once

#include <QJsonValue>
#include <QString>

namespace orvane {

struct ReportData;
struct TableExport;

// Whether a report column's type holds numbers: "money", "qty" or "number".
bool isNumericReportType(const QString &type);

// The display text of a report value by its column type; every place that shows a report value (the
// screen's table and summary, the chart's labels and tooltips, the printed report) goes through here.
//   no value (null or absent) -> ""          "money" 1234.5 -> "₹ 1,234.50"
//   "qty" 1234567.125 -> "12,34,567.125"     "number" 12.0 -> "12", 12.5 -> "12.5"
//   "date" "2026-03-31" -> "31/03/2026"      any other type: the value's own text
// A value that does not fit its type (a text in a money column, a date that does not parse) is shown as
// its own text rather than dropped.
QString reportCell(const QJsonValue &value, const QString &type);

// The workbook table of a computed report: its title, the column labels and one row per report row (total
// rows too). A number in a numeric column stays a number; every other cell is its reportCell text.
TableExport reportTable(const ReportData &data);

} // namespace orvane

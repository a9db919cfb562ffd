#pragma once

#include "data/models/report.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// One point of a derived chart: its label as shown and the sum of the value column over its rows.
struct ChartPoint
{
    QString label;
    double value = 0;

    bool operator==(const ChartPoint &) const = default;
};

// A chart derived from a report's table.
struct ChartSpec
{
    ReportColumn labelColumn;
    QList<ReportColumn> numericColumns; // the choices of value column, in column order
    ReportColumn valueColumn;
    QList<ChartPoint> points; // in drawing order, at most kMaxChartPoints
    bool dateAxis = false; // the labels are dates, oldest first
    int leftOut = 0; // labels dropped by the cap

    // At most 8 points, every one above 0.
    bool canPie() const;

    bool operator==(const ChartSpec &) const = default;
};

constexpr int kMaxChartPoints = 15;

enum class ChartKind { bar, line, pie };

// The chart of a report, or none when its table makes no useful chart: one text (or date) column as the
// labels and one numeric column as the values, summed per label. `valueKey` is the value column the user
// picked; a key no numeric column has falls back to the automatic choice.
std::optional<ChartSpec> deriveChart(const ReportData &data, const std::optional<QString> &valueKey);

// The chart label of one report row: none for a total row or a blank label.
std::optional<QString> chartLabelOf(const ChartSpec &spec, const QJsonObject &row);

// The value axis of bars and lines: from 0 (or 1.15 × the lowest negative value) to 1.15 × the highest
// value (or 0 when all are negative; 1 when that top would be 0).
struct ValueAxis
{
    double min = 0;
    double max = 1;
};
ValueAxis valueAxisOf(const QList<ChartPoint> &points);

// Bar width in pixels by the number of bars: 40 up to 6, 24 up to 10, then 14.
int barWidthFor(int count);

// A category label as drawn under the axis: whole up to 12 characters, else its first 11 and "…".
QString cutChartLabel(const QString &label);

// A slice's share of the total as a whole percentage, rounded half away from zero: "33%".
QString sharePercent(double value, double total);

// Every how many positions a line chart labels its points: 1 up to 8 points, else ⌈count / 6⌉.
int lineLabelStep(int count);

} // namespace orvane

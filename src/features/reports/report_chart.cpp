/*
 * Turns a report's table into chart points and computes the measures used to draw them.
 * deriveChart splits the columns into numeric and other ones, picks a label and a value column,
 * sums the rows per label, then sorts and caps the points. It shares labelText with chartLabelOf,
 * because points and table rows are matched by that text. The functions keep no state between
 * calls.
 */
#include "features/reports/report_chart.h"

#include "shared/report_cell.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Order is priority: a word is tried on the whole column list before the next one. "Item name"
// followed by "Party" therefore picks "Party".
const QStringList kLabelWords {
    QStringLiteral("party"),    QStringLiteral("name"),        QStringLiteral("item"),
    QStringLiteral("category"), QStringLiteral("account"),     QStringLiteral("particular"),
    QStringLiteral("user"),     QStringLiteral("type"),        QStringLiteral("hsn"),
    QStringLiteral("sac"),      QStringLiteral("description"), QStringLiteral("head")};
// Words match as substrings, again in priority order: "Net amount" is found by "amount" before
// "net" is tried.
const QStringList kValueWords {
    QStringLiteral("total"),   QStringLiteral("amount"),  QStringLiteral("balance"), QStringLiteral("value"),
    QStringLiteral("closing"), QStringLiteral("net"),     QStringLiteral("taxable"), QStringLiteral("profit"),
    QStringLiteral("sale"),    QStringLiteral("quantity")};

// A missing or non-boolean mark counts as false. Total rows must stay out of the sums, or their
// amounts would be counted twice.
bool isTotalRow(const QJsonObject &row)
{
    return row.value(QStringLiteral("_bold")).toBool(false);
}

// The column text is lowered but the word is not, so the word lists must be in lower case.
bool mentions(const ReportColumn &column, const QString &word)
{
    return column.key.toLower().contains(word) || column.label.toLower().contains(word);
}

// The first column of `columns` (passing `allowed`) that the first word able to find one finds.
template<typename Allowed>
const ReportColumn *byWords(const QList<ReportColumn> &columns, const QStringList &words, Allowed allowed)
{
    for (const QString &word : words) {
        for (const ReportColumn &column : columns) {
            if (allowed(column) && mentions(column, word))
                return &column;
        }
    }
    return nullptr;
}

QString labelText(const QJsonObject &row, const ReportColumn &column)
{
    return reportCell(row.value(column.key), column.type).trimmed();
}

} // namespace

bool ChartSpec::canPie() const
{
    // An empty list would pass the test below, but deriveChart does not return a spec with fewer
    // than two points.
    if (points.size() > 8)
        return false;
    return std::all_of(points.begin(), points.end(), [](const ChartPoint &p) { return p.value > 0; });
}

std::optional<ChartSpec> deriveChart(const ReportData &data, const std::optional<QString> &valueKey)
{
    QList<ReportColumn> numeric;
    QList<ReportColumn> others;
    for (const ReportColumn &column : data.columns)
        (isNumericReportType(column.type) ? numeric : others).append(column);
    if (numeric.isEmpty() || others.isEmpty())
        return std::nullopt;

    ChartSpec spec;
    spec.numericColumns = numeric;
    const auto notDate = [](const ReportColumn &c) {
        return c.type != QLatin1String("date");
    };
    // Dates are barred from the word search but can still win as the first non-numeric column:
    // "Date, Party" is labelled by party, "Date, Remarks" by date.
    const ReportColumn *label = byWords(others, kLabelWords, notDate);
    spec.labelColumn = label ? *label : others.first();

    const ReportColumn *value = nullptr;
    if (valueKey) {
        for (const ReportColumn &column : numeric) {
            if (column.key == *valueKey) {
                value = &column;
                break;
            }
        }
    }
    if (!value)
        value = byWords(numeric, kValueWords, [](const ReportColumn &) { return true; });
    spec.valueColumn = value ? *value : numeric.first();
    spec.dateAxis = spec.labelColumn.type == QLatin1String("date");

    // Sum per label, in the order labels are first seen.
    QList<ChartPoint> points;
    QHash<QString, qsizetype> indexOf;
    for (const QJsonObject &row : data.rows) {
        if (isTotalRow(row))
            continue;
        // Missing, null and text cells are skipped rather than counted as 0, so a label with no
        // numeric cell gets no point.
        const QJsonValue v = row.value(spec.valueColumn.key);
        if (!v.isDouble())
            continue;
        const QString text = labelText(row, spec.labelColumn);
        if (text.isEmpty() || text == QLatin1String("-"))
            continue;
        // The map holds positions, which stay valid while the list grows. Rows A 10, B 5, A 3 give
        // A 13 and B 5.
        auto found = indexOf.constFind(text);
        if (found == indexOf.constEnd()) {
            indexOf.insert(text, points.size());
            points.append({text, v.toDouble()});
        } else {
            points[*found].value += v.toDouble();
        }
    }
    if (points.size() < 2)
        return std::nullopt;

    if (spec.dateAxis) {
        // Sort by the raw "yyyy-MM-dd" text behind each label: oldest first.
        QHash<QString, QString> rawOf;
        // Labels whose raw value is not a string are absent from the map, look up as empty text
        // and sort first.
        for (const QJsonObject &row : data.rows) {
            const QJsonValue raw = row.value(spec.labelColumn.key);
            if (raw.isString())
                rawOf.insert(labelText(row, spec.labelColumn), raw.toString());
        }
        std::stable_sort(points.begin(), points.end(), [&rawOf](const ChartPoint &a, const ChartPoint &b) {
            return rawOf.value(a.label) < rawOf.value(b.label);
        });
    } else {
        // Sorting by size without the sign keeps big losses from falling to the cap: 50, -80, 10
        // becomes -80, 50, 10. Ties stay in first-seen order.
        std::stable_sort(points.begin(), points.end(), [](const ChartPoint &a, const ChartPoint &b) {
            return std::abs(a.value) > std::abs(b.value);
        });
    }

    // With 20 points, 5 are left out: the oldest five dates, or the five smallest amounts.
    if (points.size() > kMaxChartPoints) {
        spec.leftOut = static_cast<int>(points.size()) - kMaxChartPoints;
        points = spec.dateAxis ? points.mid(points.size() - kMaxChartPoints) : points.first(kMaxChartPoints);
    }
    if (std::all_of(points.begin(), points.end(), [](const ChartPoint &p) { return p.value == 0; }))
        return std::nullopt;
    spec.points = std::move(points);
    return spec;
}

// The label may have no point in the chart, for instance when the cap dropped it.
std::optional<QString> chartLabelOf(const ChartSpec &spec, const QJsonObject &row)
{
    if (isTotalRow(row))
        return std::nullopt;
    const QString text = labelText(row, spec.labelColumn);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

ValueAxis valueAxisOf(const QList<ChartPoint> &points)
{
    // Starting both at 0 keeps the zero line on the axis. Values 200 and -40 give 230 and -46.
    double top = 0;
    double bottom = 0;
    for (const ChartPoint &p : points) {
        top = std::max(top, p.value);
        bottom = std::min(bottom, p.value);
    }
    ValueAxis axis;
    axis.max = top == 0 ? 1 : top * 1.15;
    axis.min = bottom < 0 ? bottom * 1.15 : 0;
    return axis;
}

int barWidthFor(int count)
{
    if (count <= 6)
        return 40;
    if (count <= 10)
        return 24;
    return 14;
}

QString cutChartLabel(const QString &label)
{
    if (label.size() <= 12)
        return label;
    // Labels that share their first 11 characters become equal here, so the result must not be
    // used to identify a point.
    return label.left(11) + QStringLiteral("…");
}

QString sharePercent(double value, double total)
{
    // Shares are rounded one by one and need not add up to 100: three equal values give 33% each.
    const double share = total == 0 ? 0 : value / total * 100.0;
    return QString::number(static_cast<qint64>(std::round(share))) + QLatin1Char('%');
}

int lineLabelStep(int count)
{
    if (count <= 8)
        return 1;
    // Integer division rounded up: 9 points give 14 / 6 = 2, and 15 give 20 / 6 = 3.
    return (count + 5) / 6;
}

} // namespace orvane

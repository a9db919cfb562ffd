/*
 * Checks how report rows become a chart and which rules the drawing follows. The helpers build
 * report data in memory, so no service or cubit is involved. Most tests pass that data to
 * deriveChart() and look at the chosen columns, the points and the number left out; the others
 * link a row or a pick back to a point, or call the drawing functions directly with values on
 * either side of a limit.
 */
#include "features/reports/chart_choice.h"
#include "features/reports/report_chart.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvane {
namespace {

ReportColumn col(const char *key, const char *label, const char *type)
{
    return {QString::fromLatin1(key), QString::fromLatin1(label), QString::fromLatin1(type)};
}

// Builds a row from only the cells given, so a cell that is not named is missing from the object
// rather than null.
QJsonObject row(std::initializer_list<std::pair<const char *, QJsonValue>> cells)
{
    QJsonObject out;
    for (const auto &[key, value] : cells)
        out.insert(QString::fromLatin1(key), value);
    return out;
}

// Carries the label "Total" as well as the "_bold" mark, like the total row in a real result. It
// must never become a point, since it would count each amount twice.
QJsonObject total(double amount)
{
    return row({{"party", QStringLiteral("Total")}, {"total", amount}, {"_bold", true}});
}

// Columns "Party Name" (text), "Invoices" (number) and "Total" (money).
ReportData partyReport(QList<QJsonObject> rows)
{
    ReportData data;
    data.columns = {col("party", "Party Name", "text"), col("count", "Invoices", "number"),
                    col("total", "Total", "money")};
    data.rows = std::move(rows);
    return data;
}

// The amount is a QJsonValue rather than a double so that a test can also pass text or null where
// a number is expected.
QJsonObject sale(const QString &party, QJsonValue amount, double count = 1)
{
    return row({{"party", party}, {"count", count}, {"total", amount}});
}

// ---- choosing the columns ----

TEST(DeriveChartTest, PicksLabelAndValueColumnsByTheirWords)
{
    // std::nullopt means that no value column has been picked, so the columns are chosen by their
    // words alone.
    const auto spec = deriveChart(
        partyReport({sale(QStringLiteral("Asha"), 10), sale(QStringLiteral("Ravi"), 30)}), std::nullopt);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->labelColumn.key, QStringLiteral("party"));
    EXPECT_EQ(spec->valueColumn.key, QStringLiteral("total")); // "total" before the first numeric column
    // Both the "number" and the "money" column count as numeric, which is why "count" can be
    // picked below.
    EXPECT_EQ(spec->numericColumns.size(), 2);
    EXPECT_FALSE(spec->dateAxis);

    // A picked value column wins; a key of no numeric column (an earlier result's) falls back to the words.
    EXPECT_EQ(deriveChart(partyReport({sale(QStringLiteral("Asha"), 10), sale(QStringLiteral("Ravi"), 30)}),
                          QStringLiteral("count"))
                  ->valueColumn.key,
              QStringLiteral("count"));
    EXPECT_EQ(deriveChart(partyReport({sale(QStringLiteral("Asha"), 10), sale(QStringLiteral("Ravi"), 30)}),
                          QStringLiteral("gone"))
                  ->valueColumn.key,
              QStringLiteral("total"));
}

// A chart needs a text or date column for labels, a numeric column, at least two distinct labels
// and a sum other than zero. Each case takes away one of these, and the last one leaves no usable
// row at all.
TEST(DeriveChartTest, NoChartCases)
{
    ReportData textOnly;
    textOnly.columns = {col("party", "Party", "text")};
    textOnly.rows = {row({{"party", QStringLiteral("A")}}), row({{"party", QStringLiteral("B")}})};
    ReportData numbersOnly;
    numbersOnly.columns = {col("total", "Total", "money")};
    numbersOnly.rows = {row({{"total", 1}}), row({{"total", 2}})};

    const struct
    {
        const char *name;
        ReportData data;
    } cases[] = {
        {"only text columns", textOnly},
        {"only numeric columns", numbersOnly},
        {"one distinct label",
         partyReport({sale(QStringLiteral("Asha"), 10), sale(QStringLiteral("Asha"), 5)})},
        {"every sum zero", partyReport({sale(QStringLiteral("Asha"), 0), sale(QStringLiteral("Ravi"), 0)})},
        {"only skipped rows",
         partyReport({sale(QStringLiteral("-"), 10), sale(QStringLiteral(" "), 5), total(15)})},
    };
    // The name is printed with a failure, and EXPECT lets the remaining cases run after one has
    // failed.
    for (const auto &c : cases)
        EXPECT_FALSE(deriveChart(c.data, std::nullopt)) << c.name;
}

// ---- summing, skipping, ordering and the cap ----

TEST(DeriveChartTest, SumsPerLabelSkipsTotalsBlanksAndNonNumbersAndSortsBySize)
{
    // Asha's rows add up to 10 + 15 = 25 once the padding is trimmed. The rows labelled "-" and
    // blank hold 999 so that they would lead the list if they were let through. Kiran and Dev have
    // no number to add, so they get no point, not even one of zero.
    const auto spec =
        deriveChart(partyReport({sale(QStringLiteral("Asha"), 10), sale(QStringLiteral("Ravi"), 40),
                                 sale(QStringLiteral(" Asha "), 15), sale(QStringLiteral("Meena"), -50),
                                 sale(QStringLiteral("-"), 999), sale(QString(), 999),
                                 sale(QStringLiteral("Kiran"), QStringLiteral("n/a")),
                                 sale(QStringLiteral("Dev"), QJsonValue::Null), total(15)}),
                    std::nullopt);
    ASSERT_TRUE(spec);
    // -50 sorts before 40 by its size; the two Asha rows (one padded) are one point.
    EXPECT_EQ(spec->points,
              (QList<ChartPoint> {{QStringLiteral("Meena"), -50},
                                  {QStringLiteral("Ravi"), 40},
                                  {QStringLiteral("Asha"), 25}}));
    // Counts only the points dropped by the cap. Five rows were skipped here, yet nothing was left
    // out, because three points fit.
    EXPECT_EQ(spec->leftOut, 0);
}

TEST(DeriveChartTest, KeepsTheFifteenLargestOrTheFifteenLatestDates)
{
    QList<QJsonObject> parties;
    for (int i = 1; i <= 20; ++i)
        parties.append(sale(QStringLiteral("Party %1").arg(i), i));
    // The parties are sent smallest first, so the result also proves the sorting: 20 down to 6 are
    // kept, and 5 down to 1 are left out.
    const auto largest = deriveChart(partyReport(parties), std::nullopt);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->points.size(), 15);
    EXPECT_EQ(largest->points.first(), (ChartPoint {QStringLiteral("Party 20"), 20}));
    EXPECT_EQ(largest->points.last(), (ChartPoint {QStringLiteral("Party 6"), 6}));
    EXPECT_EQ(largest->leftOut, 5);

    // 40 days, sent newest first: the latest 15, oldest of them first, labelled dd/MM/yyyy.
    ReportData days;
    days.columns = {col("date", "Date", "date"), col("amount", "Amount", "money")};
    const QDate first(2026, 4, 1);
    // Offset 39 is 10 May with the amount 139, and the 15 latest days reach back to offset 25,
    // which is 26 April. The amounts rise with the dates, so an order by size would put 10 May
    // first instead of last.
    for (int i = 39; i >= 0; --i)
        days.rows.append(row({{"date", first.addDays(i).toString(Qt::ISODate)}, {"amount", 100 + i}}));
    // Has no date in its date cell and must not count as a day: 40 days less 15 kept gives 25 left
    // out, not 26.
    days.rows.append(row({{"date", QStringLiteral("Total")}, {"amount", 1}, {"_bold", true}}));
    const auto latest = deriveChart(days, std::nullopt);
    ASSERT_TRUE(latest);
    EXPECT_TRUE(latest->dateAxis);
    EXPECT_EQ(latest->leftOut, 25);
    // ASSERT stops the test here if the size is wrong, because first() and last() must not be
    // called on an empty list.
    ASSERT_EQ(latest->points.size(), 15);
    EXPECT_EQ(latest->points.first().label, QStringLiteral("26/04/2026"));
    EXPECT_EQ(latest->points.last().label, QStringLiteral("10/05/2026"));
    EXPECT_EQ(latest->points.last().value, 139);
}

// The date column comes first in the data, yet "account" wins by its word. The axis then holds
// plain labels, although a date column is present.
TEST(DeriveChartTest, DateLabelColumnOnlyWhenNoWordMatchesAnotherColumn)
{
    ReportData data;
    data.columns = {col("date", "Date", "date"), col("account", "Account", "text"),
                    col("amount", "Amount", "money")};
    data.rows = {
        row({{"date", QStringLiteral("2026-04-01")}, {"account", QStringLiteral("Cash")}, {"amount", 5}}),
        row({{"date", QStringLiteral("2026-04-02")}, {"account", QStringLiteral("Bank")}, {"amount", 7}})};
    const auto spec = deriveChart(data, std::nullopt);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->labelColumn.key, QStringLiteral("account"));
    EXPECT_FALSE(spec->dateAxis);
}

// ---- the link between rows and points ----

TEST(ChartLabelOfTest, TotalsAndBlankLabelsHaveNone)
{
    const auto spec = deriveChart(
        partyReport({sale(QStringLiteral("Asha"), 10), sale(QStringLiteral("Ravi"), 30)}), std::nullopt);
    ASSERT_TRUE(spec);
    // The label is trimmed the same way as when the points are summed, so a padded row still finds
    // its point. The amount of the row plays no part.
    EXPECT_EQ(chartLabelOf(*spec, sale(QStringLiteral("  Asha "), 1)), QStringLiteral("Asha"));
    EXPECT_EQ(chartLabelOf(*spec, total(40)), std::nullopt);
    EXPECT_EQ(chartLabelOf(*spec, sale(QStringLiteral("  "), 1)), std::nullopt);
    // Differs from deriveChart(), which makes no point for "-". A label returned here therefore
    // need not belong to a point.
    EXPECT_EQ(chartLabelOf(*spec, sale(QStringLiteral("-"), 1)), QStringLiteral("-"));
}

// picked() returns a new choice and leaves the one it is called on unchanged. Picking the selected
// label again clears the selection, which gives back the original choice with its column and kind.
TEST(ChartChoiceTest, PickTogglesTheSelectionAndKeepsTheRest)
{
    const ChartChoice choice {QStringLiteral("total"), ChartKind::pie, std::nullopt};
    const ChartChoice picked = choice.picked(QStringLiteral("Asha"));
    EXPECT_EQ(picked, (ChartChoice {QStringLiteral("total"), ChartKind::pie, QStringLiteral("Asha")}));
    EXPECT_EQ(picked.picked(QStringLiteral("Ravi")).selected, QStringLiteral("Ravi"));
    EXPECT_EQ(picked.picked(QStringLiteral("Asha")), choice);
}

// ---- drawing rules ----

TEST(ChartDrawingTest, PieNeedsEightOrFewerPositivePoints)
{
    ChartSpec spec;
    for (int i = 1; i <= 8; ++i)
        spec.points.append({QString::number(i), double(i)});
    EXPECT_TRUE(spec.canPie());
    // Index 3 is the point with the value 4. Zero is enough to rule out a pie, as a slice must be
    // positive.
    spec.points[3].value = 0;
    EXPECT_FALSE(spec.canPie());
    // Puts the value back so that the ninth point is the only reason for the refusal that follows.
    spec.points[3].value = 4;
    spec.points.append({QStringLiteral("9"), 9});
    EXPECT_FALSE(spec.canPie());
}

// The axis always includes zero and leaves 15 percent of room beyond the furthest value on a side
// that has values: 10, 20 and 30 give 0 to 34.5, and -10 with 30 gives -11.5 to 34.5.
TEST(ChartDrawingTest, ValueAxisBounds)
{
    const auto axis = [](QList<double> values) {
        QList<ChartPoint> points;
        for (double v : values)
            points.append({QString(), v});
        const ValueAxis a = valueAxisOf(points);
        return std::pair(a.min, a.max);
    };
    // The expected bounds are written as products because the pairs are compared exactly; the
    // literal 34.5 further down needs the tolerance of EXPECT_DOUBLE_EQ.
    EXPECT_EQ(axis({10, 20, 30}), std::pair(0.0, 30 * 1.15));
    EXPECT_EQ(axis({-10, 30}), std::pair(-10 * 1.15, 30 * 1.15));
    EXPECT_EQ(axis({-10, -30}), std::pair(-30 * 1.15, 1.0)); // all negative: the top is 0, drawn as 1
    EXPECT_DOUBLE_EQ(valueAxisOf({{QString(), 30}}).max, 34.5);
}

TEST(ChartDrawingTest, BarWidthsLabelCutsLineStepsAndShares)
{
    // The width changes between 6 and 7 bars and again between 10 and 11, so both sides of each
    // limit are checked.
    EXPECT_EQ(barWidthFor(6), 40);
    EXPECT_EQ(barWidthFor(7), 24);
    EXPECT_EQ(barWidthFor(10), 24);
    EXPECT_EQ(barWidthFor(11), 14);

    EXPECT_EQ(cutChartLabel(QStringLiteral("Twelve chars")), QStringLiteral("Twelve chars"));
    // A label of 12 characters stays whole. One of 13 keeps its first 11 and gains the ellipsis,
    // so the cut label is again 12 long.
    EXPECT_EQ(cutChartLabel(QStringLiteral("Thirteen char")), QStringLiteral("Thirteen ch…"));

    EXPECT_EQ(lineLabelStep(8), 1);
    EXPECT_EQ(lineLabelStep(9), 2);
    EXPECT_EQ(lineLabelStep(13), 3);

    EXPECT_EQ(sharePercent(1, 3), QStringLiteral("33%"));
    EXPECT_EQ(sharePercent(1, 8), QStringLiteral("13%")); // 12.5 rounds half away from zero
}

} // namespace
} // namespace orvane

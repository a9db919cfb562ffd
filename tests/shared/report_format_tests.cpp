/*
 * Pins down shared code that turns report data into display text and drawing points: cell
 * formatting by column type, the table built from a whole report, compact number forms and a
 * smoothed curve. The cell rules run as one parameterised test per table entry, so a failure names
 * its case. The remaining tests build their input in place and compare complete results, with no
 * window or state shared between them.
 */
#include "data/models/report.h"
#include "shared/compact_number.h"
#include "shared/report_cell.h"
#include "shared/smooth_curve.h"
#include "shared/table_export.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// ---- reportCell: one rule per column type ----

struct CellCase
{
    // Becomes the last part of the test's name through the lambda at the end of the suite, so it
    // must be unique within the list and made of letters and digits.
    const char *name;
    QJsonValue value;
    const char *type;
    QString expected;
};

// The empty body is enough, because the base class already supplies GetParam() with the case being
// run.
class ReportCellTest : public testing::TestWithParam<CellCase>
{ };

TEST_P(ReportCellTest, FormatsByColumnType)
{
    EXPECT_EQ(reportCell(GetParam().value, QString::fromLatin1(GetParam().type)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ReportCellTest,
    testing::Values(
        CellCase {"NullMoneyIsEmpty", QJsonValue::Null, "money", QString()},
        CellCase {"AbsentDateIsEmpty", QJsonValue::Undefined, "date", QString()},
        CellCase {"Money", 1234.5, "money", QStringLiteral("₹ 1,234.50")},
        CellCase {"NegativeMoney", -1234.5, "money", QStringLiteral("-₹ 1,234.50")},
        CellCase {"QtyIndianGroupingThreeDecimals", 1234567.125, "qty", QStringLiteral("12,34,567.125")},
        CellCase {"WholeNumberHasNoPoint", 12.0, "number", QStringLiteral("12")},
        CellCase {"FractionalNumberUngrouped", 12345.5, "number", QStringLiteral("12345.5")},
        CellCase {"Date", QStringLiteral("2026-03-31"), "date", QStringLiteral("31/03/2026")},
        CellCase {"DateThatDoesNotParseStaysAsSent", QStringLiteral("soon"), "date", QStringLiteral("soon")},
        CellCase {"TextInMoneyColumnStaysAsSent", QStringLiteral("n/a"), "money", QStringLiteral("n/a")},
        CellCase {"PlainText", QStringLiteral("Cash"), "text", QStringLiteral("Cash")},
        CellCase {"NumberInTextColumn", 7.0, "text", QStringLiteral("7")}),
    [](const testing::TestParamInfo<CellCase> &info) { return std::string(info.param.name); });

TEST(ReportTableTest, KeepsNumbersOfNumericColumnsAndFormatsTheRest)
{
    ReportData data;
    data.title = QStringLiteral("Sales by Party");
    // A column is given as key, heading and type. The key picks the value out of a row's object,
    // the heading goes to the export and the type chooses the format.
    data.columns = {{QStringLiteral("party"), QStringLiteral("Party"), QStringLiteral("text")},
                    {QStringLiteral("date"), QStringLiteral("Last Sale"), QStringLiteral("date")},
                    {QStringLiteral("total"), QStringLiteral("Total"), QStringLiteral("money")}};
    // The second row has neither a date nor a total, and the third carries a "_bold" entry that
    // belongs to no column. Cells come out by column, so the gaps become empty texts and the extra
    // entry leaves no trace.
    data.rows = {QJsonObject {{QStringLiteral("party"), QStringLiteral("Asha")},
                              {QStringLiteral("date"), QStringLiteral("2026-04-02")},
                              {QStringLiteral("total"), 1500.5}},
                 QJsonObject {{QStringLiteral("party"), QStringLiteral("Ravi")}},
                 QJsonObject {{QStringLiteral("party"), QStringLiteral("Total")},
                              {QStringLiteral("total"), 1500.5},
                              {QStringLiteral("_bold"), true}}};
    const TableExport table = reportTable(data);
    EXPECT_EQ(table.title, QStringLiteral("Sales by Party"));
    EXPECT_FALSE(table.subtitle.has_value());
    EXPECT_EQ(table.headers,
              (QStringList {QStringLiteral("Party"), QStringLiteral("Last Sale"), QStringLiteral("Total")}));
    ASSERT_EQ(table.rows.size(), 3);
    EXPECT_EQ(table.rows[0], (QVariantList {QStringLiteral("Asha"), QStringLiteral("02/04/2026"), 1500.5}));
    // Variants of different numeric types can compare equal, so the type is checked separately: a
    // money cell reaches the export as a double, while the date beside it is already text.
    EXPECT_EQ(table.rows[0][2].typeId(), QMetaType::Double);
    EXPECT_EQ(table.rows[1], (QVariantList {QStringLiteral("Ravi"), QString(), QString()}));
    EXPECT_EQ(table.rows[2][2], QVariant(1500.5)); // a total row is exported like any other
    EXPECT_EQ(table.fileBase(), QStringLiteral("sales-by-party"));
}

// ---- compact numbers: thousands, lakhs and crores ----

struct CompactCase
{
    double value;
    const char *shortForm;
};

TEST(CompactNumberTest, ShortFormsInThousandsLakhsAndCroresWithAtMostOneDecimal)
{
    // The value is divided by its unit and rounded to one decimal, and a trailing ".0" is dropped:
    // 11488 is 11.488 thousands, hence 11.5K, and 999999 is 9.99999 lakhs, hence 10L. Above a
    // thousand crores the count of crores is itself shortened: 1.5e10 is 1500 crores, hence
    // 1.5KCr.
    const CompactCase cases[] = {
        {0, "0"},           {999, "999"},    {1000, "1K"},       {1234, "1.2K"},      {11488, "11.5K"},
        {99999, "1L"}, // rounding carries into the next unit
        {123456, "1.2L"},   {999999, "10L"}, {1234567, "12.3L"}, {12345678, "1.2Cr"}, {1e9, "100Cr"},
        {1.5e10, "1.5KCr"}, {3e12, "3LCr"},  {-1234, "-1.2K"},   {12.5, "12.5"},
    };
    for (const CompactCase &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(compactNumber(c.value), QString::fromLatin1(c.shortForm));
    }
}

// ---- the smooth line never overshoots its points ----

TEST(SmoothCurveTest, StaysWithinEachSegmentAndPassesThroughThePoints)
{
    // The shape mixes a rise into a flat run, a fall, and a steep climb to 50 followed by a tiny
    // drop to 49, where a smoothing that ignored the neighbouring slopes would swing past the
    // peak.
    const QList<QPointF> points {{0, 0}, {1, 10}, {2, 10}, {3, 0}, {4, 50}, {5, 49}};
    const QList<QPointF> curve = smoothCurve(points, 0.35, 8);
    // Six points make five segments of 8 steps. Neighbouring segments share their joint, so there
    // are 40 steps and one closing point.
    ASSERT_EQ(curve.size(), 5 * 8 + 1);
    for (int segment = 0; segment < 5; ++segment) {
        const double lo = std::min(points[segment].y(), points[segment + 1].y());
        const double hi = std::max(points[segment].y(), points[segment + 1].y());
        for (int k = 0; k <= 8; ++k) {
            // Step 8 of one segment is step 0 of the next, so a joint is held against the bounds
            // of both segments. The 1e-9 margin allows for floating-point rounding alone.
            const QPointF p = curve[segment * 8 + k];
            EXPECT_GE(p.y(), lo - 1e-9) << "segment " << segment;
            EXPECT_LE(p.y(), hi + 1e-9) << "segment " << segment;
        }
        EXPECT_EQ(curve[segment * 8], points[segment]);
    }
    EXPECT_EQ(curve.last(), points.last());
    // A flat run stays flat; two points are drawn straight.
    for (int k = 8; k <= 16; ++k)
        EXPECT_DOUBLE_EQ(curve[k].y(), 10);
    // The call leaves out the tension and step count, so this also covers the defaults: two points
    // come back as they are, without steps in between.
    EXPECT_EQ(smoothCurve({{0, 1}, {1, 2}}), (QList<QPointF> {{0, 1}, {1, 2}}));
}

} // namespace
} // namespace orvane

/*
 * Checks which first and last day each choice of period gives for a given day, including year ends
 * and leap years. A table feeds the day and the choice to PeriodRange::of and compares the ISO
 * texts of both ends. Two further tests fix the order of the labels and what makes two ranges
 * equal.
 */
#include "shared/period_range.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct PeriodCase
{
    const char *name;
    // Handed in instead of read from the clock, so the results are the same on whatever day the
    // tests run.
    QDate today;
    Period period;
    // Both ends belong to the period: June runs from 2025-06-01 to 2025-06-30.
    const char *from;
    const char *to;
};

void PrintTo(const PeriodCase &c, std::ostream *os)
{
    *os << c.name;
}

class PeriodTable : public ::testing::TestWithParam<PeriodCase>
{ };

TEST_P(PeriodTable, RangeOf)
{
    const auto &c = GetParam();
    const auto range = PeriodRange::of(c.period, c.today);
    EXPECT_EQ(range.period, c.period);
    EXPECT_EQ(range.from, QString::fromLatin1(c.from));
    EXPECT_EQ(range.to, QString::fromLatin1(c.to));
}

// The year runs from April to March, so 15 January 2025 lies in the one that began on 2024-04-01,
// while 1 April opens a new one. Last month from 31 March has to end on 28 February, a day number
// March's own date does not fit. A custom period starts out with the dates of this month.
INSTANTIATE_TEST_SUITE_P(
    Days, PeriodTable,
    ::testing::Values(
        PeriodCase {"janThisMonth", QDate(2025, 1, 15), Period::thisMonth, "2025-01-01", "2025-01-31"},
        PeriodCase {"janLastMonth", QDate(2025, 1, 15), Period::lastMonth, "2024-12-01", "2024-12-31"},
        PeriodCase {"janQuarter", QDate(2025, 1, 15), Period::thisQuarter, "2025-01-01", "2025-03-31"},
        PeriodCase {"janYear", QDate(2025, 1, 15), Period::thisYear, "2024-04-01", "2025-03-31"},
        PeriodCase {"firstAprilYear", QDate(2025, 4, 1), Period::thisYear, "2025-04-01", "2026-03-31"},
        PeriodCase {"lastMarchYear", QDate(2025, 3, 31), Period::thisYear, "2024-04-01", "2025-03-31"},
        PeriodCase {"leapFebruary", QDate(2024, 3, 10), Period::lastMonth, "2024-02-01", "2024-02-29"},
        PeriodCase {"plainFebruary", QDate(2025, 3, 31), Period::lastMonth, "2025-02-01", "2025-02-28"},
        PeriodCase {"novemberQuarter", QDate(2025, 11, 20), Period::thisQuarter, "2025-10-01", "2025-12-31"},
        PeriodCase {"decemberMonth", QDate(2025, 12, 31), Period::thisMonth, "2025-12-01", "2025-12-31"},
        PeriodCase {"customIsThisMonth", QDate(2025, 6, 2), Period::custom, "2025-06-01", "2025-06-30"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Periods, LabelsInOrder)
{
    QStringList labels;
    for (auto p : allPeriods())
        labels << periodLabel(p);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(labels,
              (QStringList {QStringLiteral("This Month"), QStringLiteral("Last Month"),
                            QStringLiteral("This Quarter"), QStringLiteral("This Financial Year"),
                            QStringLiteral("Custom")}));
}

TEST(Periods, SameDatesDifferentChoiceAreDifferent)
{
    const QDate day(2025, 6, 2);
    // Both cover 1 to 30 June 2025, so it is the stored choice alone that makes them unequal.
    EXPECT_NE(PeriodRange::of(Period::thisMonth, day), PeriodRange::of(Period::custom, day));
    EXPECT_EQ(PeriodRange::of(Period::thisMonth, day), PeriodRange::of(Period::thisMonth, day));
}

} // namespace

/*
 * Turns a period choice and a day into first and last dates held as text, and supplies the choices
 * with their labels. PeriodRange::of() calculates on QDate values and formats them only at the
 * end.
 */
#include "shared/period_range.h"

#include "shared/format.h"

namespace orvane {

namespace {

QDate lastDayOf(int year, int month)
{
    // Stepping back from the next month's first day copes with month lengths and leap years:
    // February 2024 gives 1 March, then 29 February.
    return QDate(year, month, 1).addMonths(1).addDays(-1);
}

} // namespace

QString periodLabel(Period period)
{
    switch (period) {
    case Period::thisMonth:
        return QStringLiteral("This Month");
    case Period::lastMonth:
        return QStringLiteral("Last Month");
    case Period::thisQuarter:
        return QStringLiteral("This Quarter");
    case Period::thisYear:
        return QStringLiteral("This Financial Year");
    case Period::custom:
        return QStringLiteral("Custom");
    }
    return {};
}

QList<Period> allPeriods()
{
    return {Period::thisMonth, Period::lastMonth, Period::thisQuarter, Period::thisYear, Period::custom};
}

QDate financialYearStart(const QDate &day)
{
    // January to March belong to the year begun the previous April: 10 February 2025 gives 2024, 1
    // April 2025 gives 2025.
    const int fy = day.month() <= 3 ? day.year() - 1 : day.year();
    return QDate(fy, 4, 1);
}

QDate financialYearEnd(const QDate &day)
{
    return QDate(financialYearStart(day).year() + 1, 3, 31);
}

PeriodRange PeriodRange::of(Period period, const QDate &today)
{
    const int y = today.year();
    const int m = today.month();
    QDate from;
    QDate to;
    switch (period) {
    case Period::lastMonth: {
        const QDate first = QDate(y, m, 1).addMonths(-1);
        from = first;
        to = lastDayOf(first.year(), first.month());
        break;
    }
    case Period::thisQuarter: {
        // Integer division finds the quarter's first month: August gives 3 * (7 / 3) + 1 = 7, and
        // q + 2 is September.
        const int q = 3 * ((m - 1) / 3) + 1;
        from = QDate(y, q, 1);
        to = lastDayOf(y, q + 2);
        break;
    }
    case Period::thisYear:
        from = financialYearStart(today);
        to = financialYearEnd(today);
        break;
    case Period::thisMonth:
    case Period::custom:
        from = QDate(y, m, 1);
        to = lastDayOf(y, m);
        break;
    }
    return PeriodRange {period, isoDate(from), isoDate(to)};
}

} // namespace orvane

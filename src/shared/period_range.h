#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace orvane {

// The period choices of list filters, in the order the filter bar offers them.
enum class Period { thisMonth = 0, lastMonth = 1, thisQuarter = 2, thisYear = 3, custom = 4 };

// "This Month", "Last Month", "This Quarter", "This Financial Year", "Custom".
QString periodLabel(Period period);
QList<Period> allPeriods();

// A list filter's date range; both dates are "yyyy-MM-dd", so comparing them as texts compares dates.
struct PeriodRange
{
    Period period = Period::thisMonth;
    QString from;
    QString to;

    // The range of a choice for `today` (the device's local date when not given). The financial year runs
    // from 1 April to 31 March; the quarter is the calendar quarter; `custom` gives this month's dates.
    static PeriodRange of(Period period, const QDate &today = QDate::currentDate());

    bool operator==(const PeriodRange &) const = default;
};

// The first and last day of the financial year (1 April to 31 March) holding `day`.
QDate financialYearStart(const QDate &day);
QDate financialYearEnd(const QDate &day);

} // namespace orvane

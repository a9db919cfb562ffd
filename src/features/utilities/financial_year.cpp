/*
 * Works out April-to-March years from the calendar year in which each one starts.
 */
#include "features/utilities/financial_year.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

int startYearOf(const QDate &date)
{
    // 15 February 2026 gives 2025; 1 April 2026 gives 2026.
    return date.month() <= 3 ? date.year() - 1 : date.year();
}

} // namespace

QString lastFinancialYearEnd(const QDate &today)
{
    return QDate(startYearOf(today), 3, 31).toString(Qt::ISODate);
}

QString financialYearLabel(const QDate &date)
{
    const int y = startYearOf(date);
    return QString::number(y) + u"-"_s + u"%1"_s.arg((y + 1) % 100, 2, 10, QLatin1Char('0'));
}

} // namespace orvane

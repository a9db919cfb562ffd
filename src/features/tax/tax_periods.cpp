/*
 * Works out the year choices of the tax page from a date and names the tax verb of a form. Years
 * run from April to March and are listed newest first.
 */
#include "features/tax/tax_periods.h"

#include "data/models/tax_statement.h"

#include <algorithm>

namespace orvane {

namespace {

QString yearId(int start)
{
    // 2026 gives "202627"; the modulo and zero padding keep six digits at a century's end, so 2099
    // gives "209900".
    return QString::number(start) + QStringLiteral("%1").arg((start + 1) % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QStringList statementTaxYears(const QDate &today)
{
    QStringList out;
    const int current = taxYearOf(today).left(4).toInt();
    for (int year = current; year >= 2026; --year)
        out.append(yearId(year));
    return out;
}

QStringList taxYearChoices(const QStringList &years, const QString &current)
{
    QStringList out = years;
    if (!current.isEmpty() && !out.contains(current))
        out.append(current);
    // Sorting as text works because the ids have equal length and begin with the start year.
    std::sort(out.begin(), out.end(), std::greater<QString>());
    return out;
}

QStringList gstr9Years(const QDate &today)
{
    // January to March belong to the year begun the April before: March 2027 gives 2026, so the
    // list runs from "2025-26" down to "2022-23".
    const int current = today.month() < 4 ? today.year() - 1 : today.year();
    QStringList out;
    for (int start = current - 1; start >= current - 4; --start)
        out.append(QString::number(start) + QLatin1Char('-')
                   + QStringLiteral("%1").arg((start + 1) % 100, 2, 10, QLatin1Char('0')));
    return out;
}

QString taxVerb(const QString &form)
{
    return form == QLatin1String("140") ? QStringLiteral("deducted") : QStringLiteral("collected");
}

} // namespace orvane

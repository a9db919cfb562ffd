/*
 * Works out, without touching a widget, what the home page shows. The screen takes its cards,
 * column count and party wording from here, and the sales card takes its points and axis height.
 * Each function depends on its arguments alone.
 */
#include "features/dashboard/dashboard_layout.h"

#include <QHash>

#include <algorithm>

namespace orvane {

QList<DashboardCard> dashboardCards(bool salesman, bool stockMaintenance)
{
    QList<DashboardCard> cards {DashboardCard::receivable, DashboardCard::payable};
    if (!salesman)
        cards.append(DashboardCard::cashInHand);
    if (stockMaintenance)
        cards.append(DashboardCard::lowStock);
    return cards;
}

int dashboardColumns(int width)
{
    if (width >= 1000)
        return 4;
    if (width >= 560)
        return 2;
    return 1;
}

QString partiesSubtitle(bool receivable, double count)
{
    if (count == 0) {
        return receivable ? QStringLiteral("You don't have any receivables as of now.")
                          : QStringLiteral("You don't have any payables as of now.");
    }
    return (receivable ? QStringLiteral("From ") : QStringLiteral("To ")) + QString::number(count)
        + (count == 1 ? QStringLiteral(" Party") : QStringLiteral(" Parties"));
}

SalesSeries salesSeriesOf(const DashboardSummary &summary)
{
    SalesSeries out;
    const QDate from = QDate::fromString(summary.from, Qt::ISODate);
    const QDate to = QDate::fromString(summary.to, Qt::ISODate);
    // A missing, unreadable or reversed date gives an empty series with the default axis top of
    // 100.
    if (!from.isValid() || !to.isValid() || to < from)
        return out;
    QHash<QString, double> amountOf;
    // Days are matched by their ISO text, and a date that comes twice keeps its last amount.
    for (const DailySales &day : summary.daily)
        amountOf.insert(day.date, day.amount);
    double top = 0;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const double amount = amountOf.value(day.toString(Qt::ISODate), 0.0);
        out.days.append(day);
        out.amounts.append(amount);
        top = std::max(top, amount);
    }
    // A best day of 500 gives a top of 600, which leaves room above the curve.
    out.axisTop = top > 0 ? top * 1.2 : 100;
    return out;
}

} // namespace orvane

#pragma once

#include "data/models/dashboard.h"

#include <QDate>
#include <QList>
#include <QString>

namespace orvane {

enum class DashboardCard { receivable, payable, cashInHand, lowStock };

// The figure cards in order: cash in hand is left out for a salesman, low stock while stock is not kept.
QList<DashboardCard> dashboardCards(bool salesman, bool stockMaintenance);

// Cards per row for the width the page has: 4 from 1000 px, 2 from 560 px, else 1.
int dashboardColumns(int width);

// "You don't have any receivables as of now." or "From 2 Parties"; the payable card says "To ...".
QString partiesSubtitle(bool receivable, double count);

// The month's daily sales: one amount per day from `from` to `to` (0 for a day without sales) and the top
// of the value axis (1.2 × the largest amount, 100 when there are no sales).
struct SalesSeries
{
    QList<QDate> days;
    QList<double> amounts;
    double axisTop = 100;
};
SalesSeries salesSeriesOf(const DashboardSummary &summary);

} // namespace orvane

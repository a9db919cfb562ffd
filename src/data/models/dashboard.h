#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace orvane {

// Sales of one day of the dashboard's period.
struct DailySales
{
    QString date; // yyyy-MM-dd
    double amount = 0;

    bool operator==(const DailySales &) const = default;
};

// The dashboard's figures for one period.
struct DashboardSummary
{
    double cashInHand = 0;
    double bankBalance = 0; // all bank balances together
    double receivable = 0;
    double receivableParties = 0; // counts are kept as the numbers sent
    double payable = 0;
    double payableParties = 0;
    double lowStockItems = 0;
    // From the "sales" object:
    double total = 0;
    QString from; // yyyy-MM-dd
    QString to;
    QList<DailySales>
        daily; // one entry per date, in the order the dates first appear; a repeat's amount wins

    static DashboardSummary fromJson(const QJsonObject &json);

    bool operator==(const DashboardSummary &) const = default;
};

} // namespace orvane

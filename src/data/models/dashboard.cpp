/*
 * Reads the dashboard's figures from JSON and flattens the nested "sales" object into the same
 * summary. The daily sales arrive as DayEntry items, which byDate reduces to one entry per date
 * before they are stored.
 */
#include "data/models/dashboard.h"

#include "data/models/json_reader.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Gives DailySales the fromJson that the list reader needs, without adding it to the public type.
struct DayEntry
{
    DailySales day;

    static DayEntry fromJson(const QJsonObject &json)
    {
        const JsonReader j(json);
        return {{j.text(u"date"_s), j.number(u"amount"_s)}};
    }
};

// Keeps the order of first appearance, which a map sorted by key would lose. Each entry searches
// the whole result so far, which suits the short list of days in a period.
QList<DailySales> byDate(const QList<DayEntry> &entries)
{
    QList<DailySales> out;
    for (const DayEntry &e : entries) {
        const auto same =
            std::find_if(out.begin(), out.end(), [&e](const DailySales &d) { return d.date == e.day.date; });
        // A repeated date replaces the amount and does not add to it: 100 for one day, 50 for the
        // next, then 70 for the first again gives 70 and 50.
        if (same == out.end())
            out.append(e.day);
        else
            same->amount = e.day.amount;
    }
    return out;
}

} // namespace

DashboardSummary DashboardSummary::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    DashboardSummary r;
    // Only the cash and bank balances fall back to 0; the other figures are read without a
    // fallback.
    r.cashInHand = j.numberOr(u"cashInHand"_s, 0);
    r.bankBalance = j.numberOr(u"bankBalance"_s, 0);
    r.receivable = j.number(u"receivable"_s);
    r.receivableParties = j.number(u"receivableParties"_s);
    r.payable = j.number(u"payable"_s);
    r.payableParties = j.number(u"payableParties"_s);
    r.lowStockItems = j.number(u"lowStockItems"_s);
    // The callback writes straight into r, so r must outlive the call, as it does here.
    j.within(u"sales"_s, [&r](const JsonReader &sales) {
        r.total = sales.number(u"total"_s);
        r.from = sales.text(u"from"_s);
        r.to = sales.text(u"to"_s);
        r.daily = byDate(sales.list<DayEntry>(u"daily"_s));
    });
    return r;
}

} // namespace orvane

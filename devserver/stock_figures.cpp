/*
 * Recomputes two derived fields of an item in place, from other fields of the same JSON object.
 */
#include "stock_figures.h"

#include <algorithm>

namespace orvane::devserver {

void refreshStockFigures(QJsonObject &item)
{
    const double quantity = item.value(QStringLiteral("stockQty")).toDouble();
    double price = item.value(QStringLiteral("purchasePrice")).toDouble();
    // A missing or non-numeric price reads as 0 and falls back too.
    if (price <= 0)
        price = item.value(QStringLiteral("openingPrice")).toDouble();
    item.insert(QStringLiteral("stockValue"), std::max(0.0, quantity) * std::max(0.0, price));
    const QJsonValue minimum = item.value(QStringLiteral("minStock"));
    // Without a numeric minimum this is false, even at zero stock.
    item.insert(QStringLiteral("lowStock"), minimum.isDouble() && quantity <= minimum.toDouble());
}

} // namespace orvane::devserver

#pragma once

#include <QJsonObject>

namespace orvane::devserver {

// Brings an item's stored stock figures up to date with its stock quantity: "stockValue" (the quantity in
// hand at the purchase price, or the opening price when there is none; nothing for stock below 0) and
// "lowStock" (at or below a set minimum). Every path that moves an item's stock calls it before storing.
void refreshStockFigures(QJsonObject &item);

} // namespace orvane::devserver

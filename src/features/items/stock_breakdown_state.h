#pragma once

#include "data/models/stock.h"

#include <QList>
#include <QStringList>

namespace orvane {

// Where one product's stock lies: per store, per batch and the serial numbers in stock.
struct StockBreakdown
{
    QList<GodownStock> godowns;
    QList<ItemBatch> batches;
    QStringList serials;

    bool empty() const { return godowns.isEmpty() && batches.isEmpty() && serials.isEmpty(); }

    bool operator==(const StockBreakdown &) const = default;
};

} // namespace orvane

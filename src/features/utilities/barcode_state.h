#pragma once

#include "core/change_bus.h"
#include "data/models/item.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvane {

// The products that can carry a barcode and how many labels each gets (1 to 500; no entry, no labels).
struct BarcodeState
{
    LoadStatus loadStatus = LoadStatus::loading;
    QList<Item> items;
    QMap<QString, int> labels;
    bool showPrice = true;
    std::optional<QString> error;

    int total() const
    {
        int sum = 0;
        for (int count : labels)
            sum += count;
        return sum;
    }

    bool operator==(const BarcodeState &) const = default;
};

} // namespace orvane

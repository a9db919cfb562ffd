#pragma once

#include "data/models/item.h"

#include <QString>

#include <optional>

namespace orvane {

// One item's prices, tax rate and minimum stock as typed in the bulk update grid.
struct ItemEdit
{
    QString salePrice;
    QString purchasePrice;
    std::optional<double> gstRate;
    QString minStock; // empty: none

    // The edit that equals the item as loaded.
    static ItemEdit of(const Item &item);
    // Whole numbers without decimals, others as their plain decimal text; none as the empty text.
    static QString numberText(std::optional<double> value);
    // The typed text trimmed and without commas, as a number; none for the empty text, for what is not a
    // number and for a negative number. `empty` says whether the text was empty.
    static std::optional<double> read(const QString &text, bool *empty = nullptr);

    // The first field that does not read as a number: "<label> is not a valid number".
    std::optional<QString> problem() const;

    bool operator==(const ItemEdit &) const = default;
};

} // namespace orvane

#pragma once

#include "data/models/item.h"

namespace orvane {

// One item on a till bill and how many of it. Every price on the till includes tax; the only discount is
// the item's own sale discount.
struct CartLine
{
    Item item;
    int quantity = 1; // at least 1 while the line is on the bill

    // The tax-inclusive price of one unit: the sale price as it is when it includes tax, else the price with
    // its GST added and rounded (no rate counts as 0).
    double unitPrice() const;
    double gross() const;
    // For the whole line: a percentage of the gross, or the per-unit amount times the quantity kept
    // within 0 … gross.
    double discount() const;
    double amount() const;

    bool operator==(const CartLine &) const = default;
};

} // namespace orvane

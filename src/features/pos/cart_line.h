#pragma once

#include "data/models/item.h"

#include <QList>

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

// The quantity of the item with `id` in `cart`, 0 when it has no line there.
int quantityIn(const QList<CartLine> &cart, const QString &id);
// `cart` with `item` at `quantity`: an item's line is replaced in its place by one of this quantity, or goes
// when the quantity is below 1; an item without a line gets one at the end when the quantity is above 0.
QList<CartLine> withQuantity(QList<CartLine> cart, const Item &item, int quantity);

} // namespace orvane

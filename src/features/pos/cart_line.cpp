/*
 * Prices one till line and changes a bill's lines. The amounts build on each other: unit price,
 * then gross, then discount, then amount, rounded along the way. The cart functions match lines by
 * item id, and withQuantity hands back a changed copy.
 */
#include "features/pos/cart_line.h"

#include "data/models/money.h"

#include <algorithm>

namespace orvane {

double CartLine::unitPrice() const
{
    if (item.salePriceIncludesTax)
        return item.salePrice;
    // A price of 100 at 18 % GST gives 100 * 1.18 = 118.
    return roundMoney(item.salePrice * (item.gstRate.value_or(0) / 100 + 1));
}

double CartLine::gross() const
{
    return roundMoney(unitPrice() * quantity);
}

double CartLine::discount() const
{
    if (item.saleDiscountType == QLatin1String("percent"))
        return roundMoney(roundMoney(unitPrice() * quantity) * item.saleDiscount / 100);
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    return std::clamp(item.saleDiscount * quantity, 0.0, std::max(0.0, gross()));
}

double CartLine::amount() const
{
    return roundMoney(gross() - discount());
}

int quantityIn(const QList<CartLine> &cart, const QString &id)
{
    for (const CartLine &line : cart) {
        if (line.item.id == id)
            return line.quantity;
    }
    return 0;
}

QList<CartLine> withQuantity(QList<CartLine> cart, const Item &item, int quantity)
{
    for (qsizetype i = 0; i < cart.size(); ++i) {
        if (cart.at(i).item.id == item.id) {
            if (quantity < 1)
                cart.removeAt(i);
            else
                cart[i] = CartLine {item, quantity};
            return cart;
        }
    }
    if (quantity > 0)
        cart.append(CartLine {item, quantity});
    return cart;
}

} // namespace orvane

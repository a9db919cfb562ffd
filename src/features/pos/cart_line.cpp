#include "features/pos/cart_line.h"

#include "data/models/money.h"

#include <algorithm>

namespace orvane {

double CartLine::unitPrice() const
{
    if (item.salePriceIncludesTax)
        return item.salePrice;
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
    return std::clamp(item.saleDiscount * quantity, 0.0, std::max(0.0, gross()));
}

double CartLine::amount() const
{
    return roundMoney(gross() - discount());
}

} // namespace orvane

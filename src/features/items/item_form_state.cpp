/*
 * Builds the choices the item dialog starts with: from the stored item when editing, otherwise
 * from the caller's type and default unit.
 */
#include "features/items/item_form_state.h"

#include "data/models/item.h"
#include "shared/format.h"

#include <QDate>

namespace orvane {

ItemFormState ItemFormState::from(const std::optional<Item> &item, const QString &type,
                                  const QString &defaultUnit)
{
    ItemFormState s;
    if (!item) {
        s.type = type;
        if (!defaultUnit.isEmpty())
            s.unit = defaultUnit;
        s.openingDate = isoDate(QDate::currentDate());
        return s;
    }
    s.type = item->type;
    s.unit = item->unit;
    s.categoryId = item->categoryId;
    s.saleIncludesTax = item->salePriceIncludesTax;
    s.discountType = item->saleDiscountType;
    // The wholesale switch follows from whether a price is stored, not from its amount, so a
    // wholesale price of 0 still turns it on.
    s.wholesale = item->wholesalePrice.has_value();
    s.purchaseIncludesTax = item->purchasePriceIncludesTax;
    s.gstRate = item->gstRate;
    s.openingDate = item->openingDate;
    s.imageFileId = item->imageFileId;
    return s;
}

} // namespace orvane

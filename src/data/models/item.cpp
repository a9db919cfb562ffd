/*
 * Builds item, category and unit records from JSON objects and finds an item by its code. Each
 * fromJson wraps its object in a JsonReader, whose method chosen for a key decides whether that
 * value is required, optional or defaulted. The first value that breaks its rule ends the reading
 * with a JsonReadError, so no half-filled record is returned.
 */
#include "data/models/item.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

// The split between required and optional keys must agree with the kFields table of
// DirectItemReader, which promises the same result for the same text.
Item Item::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    Item r;
    r.id = j.text(u"id"_s);
    r.type = j.text(u"type"_s);
    r.name = j.text(u"name"_s);
    r.hsnCode = j.optText(u"hsnCode"_s);
    r.unit = j.optText(u"unit"_s);
    r.categoryId = j.optText(u"categoryId"_s);
    r.categoryName = j.optText(u"categoryName"_s);
    r.itemCode = j.optText(u"itemCode"_s);
    r.salePrice = j.number(u"salePrice"_s);
    r.salePriceIncludesTax = j.flag(u"salePriceIncludesTax"_s);
    r.saleDiscount = j.number(u"saleDiscount"_s);
    r.saleDiscountType = j.text(u"saleDiscountType"_s);
    r.wholesalePrice = j.optNumber(u"wholesalePrice"_s);
    r.wholesaleMinQty = j.optNumber(u"wholesaleMinQty"_s);
    r.purchasePrice = j.number(u"purchasePrice"_s);
    r.purchasePriceIncludesTax = j.flag(u"purchasePriceIncludesTax"_s);
    r.gstRate = j.optNumber(u"gstRate"_s);
    r.openingQty = j.number(u"openingQty"_s);
    r.openingPrice = j.optNumber(u"openingPrice"_s);
    r.openingDate = j.text(u"openingDate"_s);
    r.minStock = j.optNumber(u"minStock"_s);
    r.location = j.optText(u"location"_s);
    r.imageFileId = j.optText(u"imageFileId"_s);
    r.cessRate = j.optNumber(u"cessRate"_s);
    r.mrp = j.optNumber(u"mrp"_s);
    r.serviceReminderDays = j.optInteger(u"serviceReminderDays"_s);
    r.stockQty = j.number(u"stockQty"_s);
    r.stockValue = j.number(u"stockValue"_s);
    r.lowStock = j.flag(u"lowStock"_s);
    return r;
}

// A missing or null itemCount becomes 0, but one of another type still throws.
Category Category::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"name"_s), j.numberOr(u"itemCount"_s, 0)};
}

Unit Unit::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"name"_s), j.text(u"shortName"_s)};
}

std::optional<Item> itemByCode(const QList<Item> &items, const QString &code)
{
    // Both sides are normalised alike, so " ab12 " finds an item coded "AB12". The blank check has
    // to come before the loop: an item without a code compares as an empty text and would match a
    // blank search.
    const QString wanted = code.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Item &item : items) {
        if (item.itemCode.value_or(QString()).trimmed().toLower() == wanted)
            return item;
    }
    return std::nullopt;
}

} // namespace orvane

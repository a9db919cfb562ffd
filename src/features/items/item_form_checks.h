#pragma once

#include <QString>

#include <optional>

class QRandomGenerator;

namespace orvane {

// The checked boxes of the item dialog.
enum class ItemBox {
    name,
    hsn,
    serviceReminder,
    salePrice,
    purchasePrice,
    saleDiscount,
    wholesalePrice,
    wholesaleMinQty,
    mrp,
    cessRate,
    openingQty,
    openingPrice,
    minStock,
};

// The message for `text` typed into `box`, or none when it passes. `discountType` ("percent" or "amount")
// decides whether the sale discount may pass 100.
std::optional<QString> itemBoxProblem(ItemBox box, const QString &text, const QString &discountType);

// The typed service reminder as a whole number of days; none when it is not one.
std::optional<qint64> reminderDays(const QString &text);

// "Assign Code": eleven digits, the first from 1 to 9, each drawn uniformly from `random`.
QString drawItemCode(QRandomGenerator &random);

} // namespace orvane

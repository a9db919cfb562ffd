#pragma once

#include "core/change_bus.h"
#include "data/models/item.h"

#include <QString>

#include <optional>

namespace orvane {

struct Item;

// What the last successful action of the item dialog was.
enum class ItemFormResult { none, saved, savedAndNew, deleted };

// The choices of the item dialog that are not typed text, and where its save or delete stands. Every
// change made through the holder clears the error (the status stays).
struct ItemFormState
{
    QString type = QStringLiteral("product"); // "product" or "service"
    std::optional<QString> unit; // the unit's short name
    std::optional<QString> categoryId;
    bool saleIncludesTax = false;
    QString discountType = QStringLiteral("percent"); // "percent" or "amount"
    bool wholesale = false;
    bool purchaseIncludesTax = false;
    std::optional<double> gstRate;
    QString openingDate; // yyyy-MM-dd
    std::optional<QString> imageFileId;
    SubmitStatus status = SubmitStatus::idle;
    ItemFormResult result = ItemFormResult::none;
    std::optional<Item> saved; // the stored item of the last successful save
    std::optional<QString> error;

    bool isProduct() const { return type == QStringLiteral("product"); }

    // The start of the dialog: the edited item's choices, or a new item of `type` in the firm's default
    // unit (none when that is empty) dated today.
    static ItemFormState from(const std::optional<Item> &item, const QString &type,
                              const QString &defaultUnit);

    bool operator==(const ItemFormState &) const = default;
};

} // namespace orvane

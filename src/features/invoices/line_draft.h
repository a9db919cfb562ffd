#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// One document line being edited. Numbers are held as typed.
struct LineDraft
{
    int uid = 0; // stable identity of the row within its holder
    std::optional<QString> itemId;
    QString name;
    QString qty;
    std::optional<QString> unit;
    QString price;
    QString discountPct;
    QString discountAmount; // always the figure the arithmetic uses
    bool discountByAmount = false; // the user typed the amount; the per cent is derived
    std::optional<double> gstRate; // none: the line pays no GST
    std::optional<QString> hsnCode;
    std::optional<double> cessRate;
    bool cessUnreadable = false; // the cess box holds text that is not a rate (kept there as typed)
    QString batchNo;
    std::optional<QString> expiryDate; // yyyy-MM-dd
    QString mrp;
    QString serialNos; // separated by commas or line breaks
    // Raised when the screen must rebuild a box with the holder's value.
    int rowRev = 0;
    int pctRev = 0;
    int amountRev = 0;
    int priceRev = 0;

    // r2(quantity × price), none counting as 0.
    double gross() const;
    // The discount amount clamped to 0 … gross.
    double discount() const;
    // The serial numbers, trimmed, without empties and repeats, in order.
    QStringList serials() const;
    // Name, quantity and price all empty.
    bool isBlank() const;

    bool operator==(const LineDraft &) const = default;
};

} // namespace orvane

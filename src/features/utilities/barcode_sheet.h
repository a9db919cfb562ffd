#pragma once

#include "data/models/item.h"

#include <QByteArray>
#include <QList>
#include <QRectF>

namespace orvane {

// One product on a label sheet and how many labels it gets.
struct BarcodeEntry
{
    Item item;
    int count = 0;

    bool operator==(const BarcodeEntry &) const = default;
};

// Where the label with the given index (from 0, over the whole sheet) sits: its page (from 0) and its box in
// points measured from the page's top left corner. A4 portrait, three labels across and eight down.
struct BarcodeLabelPlace
{
    int page = 0;
    QRectF box;
};
BarcodeLabelPlace barcodeLabelPlace(int index);

// The A4 label sheet as PDF bytes: every entry's item repeated `count` times, each label with the name in
// bold, the item code as Code 128 bars with its text under them and, with `showPrice`, "Rs. " and the sale
// price. Text uses the base Helvetica fonts, nothing embedded; characters outside WinAnsi print as "?".
// Throws std::runtime_error when the PDF cannot be made.
QByteArray buildBarcodeSheet(const QList<BarcodeEntry> &entries, bool showPrice);

} // namespace orvane

#pragma once

#include "data/models/item.h"
#include "shared/pdf/rendered_pdf.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QRectF>

#include <functional>

class QPainter;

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

// How far a sheet has come: labels drawn out of all of them.
using BarcodeProgress = std::function<void(int done, int total)>;

// The A4 label sheet as PDF bytes: every entry's item repeated `count` times, each label with the name in
// bold, the item code as Code 128 bars with its text under them and, with `showPrice`, "Rs. " and the sale
// price. Text uses the base Helvetica fonts, nothing embedded; characters outside WinAnsi print as "?".
// `progress`, when given, hears after every page. Throws std::runtime_error when the PDF cannot be made.
QByteArray buildBarcodeSheet(const QList<BarcodeEntry> &entries, bool showPrice,
                             const BarcodeProgress &progress = {});

// The pages the labels of `entries` fill (one, empty, when there are none).
int barcodeSheetPageCount(const QList<BarcodeEntry> &entries);

// Draws page `page` (from 0) of the same sheet with `painter` as text and vector bars, the texts as the PDF
// has them: one point is the painter device's logical inch / 72, (0, 0) the paper's top left corner.
void paintBarcodeSheetPage(QPainter &painter, const QList<BarcodeEntry> &entries, bool showPrice, int page);

// "barcode-labels.pdf": the sheet built on a worker thread (the caller's thread keeps answering), with a
// painter that prints its pages as text and bars. `progress` is called on the worker.
QCoro::Task<RenderedPdf> renderBarcodeSheet(QList<BarcodeEntry> entries, bool showPrice,
                                            BarcodeProgress progress = {});

} // namespace orvane

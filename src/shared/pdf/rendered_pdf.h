#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace orvane {

// A printout's pages drawn straight onto a printer as text and shapes, in place of pictures of the PDF's
// pages: `paint` draws page `page` (from 0) with one point being the device's logical inch / 72 and (0, 0)
// the paper's top left corner. It is called on a worker thread, one page at a time.
struct PdfPagePainter
{
    int pageCount = 0;
    std::function<void(QPainter &painter, int page)> paint;
};

// A finished printout: the file name offered for printing and saving, the PDF and, when the printout can
// draw itself, its page painter (none: the PDF's pages are printed as they render).
struct RenderedPdf
{
    QString fileName;
    QByteArray bytes;
    std::shared_ptr<const PdfPagePainter> pages;

    bool operator==(const RenderedPdf &) const = default;
};

} // namespace orvane

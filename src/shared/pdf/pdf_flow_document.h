#pragma once

#include "shared/pdf/pdf_element.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

namespace orvane::pdf {

// A printed document as blocks placed top to bottom: a block that does not fit on what is left of a page
// starts the next page (a taller one is cut at the page's end), and a Grid block breaks between its rows
// with its header row repeated. Blocks kept with the next one move to the next page together. Optionally one
// page exactly as tall as its content (a receipt roll).
class FlowDocument
{
public:
    struct Setup
    {
        QSizeF pageSize {595.28, 841.89}; // points, portrait A4
        QMarginsF margins {28, 28, 28, 28};
        QString title; // the PDF's title metadata
        bool fitHeightToContent = false; // one page, as tall as the content
        // A line at the bottom of every page, given the page number (from 1) and the page count.
        std::function<QString(int page, int pageCount)> footer;
        PdfTextStyle footerStyle {9, false, Qt::black, Qt::AlignRight};
    };

    explicit FlowDocument(Setup setup);

    // Where the block may start a page: anywhere, or only with the beginning of the next block (a heading
    // with its table, a closing block with the signature after it). A table that keeps with the next block
    // takes its last row onto the next page when the two would not fit together.
    enum class Keep { free, withNext };
    void add(ElementPtr block, Keep keep = Keep::free);
    double contentWidth() const;
    // The PDF; throws std::runtime_error when the fonts cannot be loaded or the PDF cannot be written.
    QByteArray render() const;

private:
    Setup m_setup;
    std::vector<ElementPtr> m_blocks;
    std::vector<Keep> m_keep;
};

} // namespace orvane::pdf

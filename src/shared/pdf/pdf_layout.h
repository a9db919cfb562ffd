#pragma once

#include "shared/pdf/pdf_table.h"
#include "shared/pdf/pdf_text_style.h"

#include <QByteArray>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include <functional>
#include <memory>
#include <vector>

namespace orvane {

// A flow layout for printed documents: blocks (text, spacing, images, tables) placed top to bottom and onto
// as many pages as they need, a heading repeated at the top of every page and a footer that knows the page
// number and the page count. Units are points (1/72 inch). Rendering throws std::runtime_error when the
// fonts cannot be loaded.
class PdfLayout
{
public:
    struct PageSetup
    {
        QPageSize size = QPageSize(QPageSize::A4);
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QMarginsF margins = QMarginsF(28, 28, 28, 28);
        QString title;
    };

    explicit PdfLayout(PageSetup setup);
    ~PdfLayout();
    PdfLayout(const PdfLayout &) = delete;
    PdfLayout &operator=(const PdfLayout &) = delete;

    // Heading lines drawn at the top of every page, then `gap` points before the content.
    void addPageHeading(const QString &text, const PdfTextStyle &style);
    void setHeadingGap(double gap);
    // A footer line at the bottom of every page; `text` gets the page number (from 1) and the page count.
    void setFooter(std::function<QString(int page, int pageCount)> text, const PdfTextStyle &style);

    void addText(const QString &text, const PdfTextStyle &style);
    void addSpacing(double points);
    // An image `width` points wide (its height by its aspect ratio), aligned left, centre or right.
    void addImage(const QImage &image, double width, Qt::Alignment align = Qt::AlignLeft);
    void addTable(const PdfTable &table);
    void addPageBreak();

    // Width of the content area in points.
    double contentWidth() const;

    QByteArray render() const;

private:
    struct Block;
    PageSetup m_setup;
    std::vector<std::shared_ptr<Block>> m_blocks;
    std::vector<std::pair<QString, PdfTextStyle>> m_heading;
    double m_headingGap = 10;
    std::function<QString(int, int)> m_footer;
    PdfTextStyle m_footerStyle;
};

} // namespace orvane

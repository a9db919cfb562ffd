#pragma once

#include "shared/pdf/pdf_element.h"

#include <QColor>
#include <QMarginsF>
#include <QPen>

#include <optional>
#include <vector>

namespace orvane::pdf {

// A table of elements for the printed page: a header row and data rows. Inside a page flow it breaks
// between rows and repeats its header row at the top of every further page; elsewhere it is one block.
struct GridColumn
{
    enum class Size { fixed, flex, fit };
    Size size = Size::fit; // fit: as wide as its widest cell, within `maxFit`
    double value = 1; // the width for fixed, the weight for flex
    Qt::Alignment align = Qt::AlignLeft;
};

struct GridLines
{
    std::optional<QPen> top;
    std::optional<QPen> bottom;
    std::optional<QPen> left;
    std::optional<QPen> right;
    std::optional<QPen> betweenRows; // also below the header row
    std::optional<QPen> betweenColumns;

    static GridLines all(const QPen &pen) { return {pen, pen, pen, pen, pen, pen}; }
};

class Grid : public Element
{
public:
    std::vector<GridColumn> columns;
    std::vector<ElementPtr> header; // empty: no header row
    std::vector<std::vector<ElementPtr>> rows;
    std::optional<QColor> headerFill;
    GridLines lines;
    QMarginsF headerPadding {6, 5, 6, 5};
    QMarginsF cellPadding {6, 5, 6, 5};
    double maxFit = 130; // widest a fitted column grows
    bool repeatHeader = true; // in a page flow: the header row again at the top of every further page

    double height(double width) const override;
    double naturalWidth() const override;
    void paint(QPainter &painter, const QRectF &rect) const override;

    // For the page flow.
    std::vector<double> widths(double width) const;
    double headerHeight(const std::vector<double> &widths) const;
    double rowHeight(size_t row, const std::vector<double> &widths) const;
    // Paints the header (when `withHeader`) and rows [first, last) from the top of `rect`.
    void paintPart(QPainter &painter, const QRectF &rect, const std::vector<double> &widths, bool withHeader,
                   size_t first, size_t last) const;

private:
    double cellsHeight(const std::vector<ElementPtr> &cells, const std::vector<double> &widths,
                       const QMarginsF &padding) const;
};

} // namespace orvane::pdf

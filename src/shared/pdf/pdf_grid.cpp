/*
 * Shares a table's width among its columns, measures the rows and paints a run of them with their
 * fill and rules. Everything rests on widths(): the height and painting methods take the vector it
 * returns, so a page flow can work it out once, add up headerHeight() and rowHeight() to see where
 * a page ends, and hand the same vector to paintPart(). With a different vector the cells would
 * wrap differently and the rows would no longer match the heights counted. Nothing is kept between
 * calls, so height() and paint() each measure the cells again.
 */
#include "shared/pdf/pdf_grid.h"

#include <QPainter>

#include <algorithm>

namespace orvane::pdf {

// Fixed and fitted columns take their widths first, fitted ones give some back when the flexible
// ones run short, and the flexible ones divide what remains. The result has one entry per column;
// the sum can exceed `width`, for example when the fixed columns alone are wider.
std::vector<double> Grid::widths(double width) const
{
    std::vector<double> out(columns.size(), 0);
    // The narrowest each column may be: one that splits no word of its heading or its cells, nor any
    // amount.
    std::vector<double> least(columns.size(), 0);
    // The widest of the first rows decides; enough to judge a column without measuring thousands.
    const size_t sample = std::min<size_t>(rows.size(), 400);
    double used = 0;
    double weights = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        const GridColumn &col = columns[c];
        const double headPad = headerPadding.left() + headerPadding.right();
        const double cellPad = cellPadding.left() + cellPadding.right();
        const ElementPtr head = c < header.size() ? header[c] : nullptr;
        if (col.size == GridColumn::Size::fixed) {
            // With `least` equal to its width a fixed column has nothing to give, and its cells
            // are not measured.
            out[c] = least[c] = col.value;
        } else if (col.size == GridColumn::Size::flex) {
            weights += col.value;
            double w = head ? head->minWidth() + headPad : 0;
            // Rows may be shorter than `columns` and cells may be null; both count as nothing to
            // fit. A long word that first appears after the sample does not widen its column.
            for (size_t r = 0; r < sample; ++r) {
                if (c < rows[r].size() && rows[r][c])
                    w = std::max(w, rows[r][c]->minWidth() + cellPad);
            }
            least[c] = w;
        } else {
            double want = head ? head->naturalWidth() + headPad : 0;
            double need = head ? head->minWidth() + headPad : 0;
            for (size_t r = 0; r < sample; ++r) {
                if (c < rows[r].size() && rows[r][c]) {
                    want = std::max(want, rows[r][c]->naturalWidth() + cellPad);
                    need = std::max(need, rows[r][c]->minWidth() + cellPad);
                }
            }
            least[c] = need;
            // The need of the longest word beats `maxFit`: with a limit of 130, a column that
            // wants 180 and needs 140 gets 140, while one that wants 90 gets 90.
            out[c] = std::max(std::min(want, maxFit), need);
        }
        // Flexible columns are still at 0 here and get their width at the end, from what the
        // others leave.
        if (col.size != GridColumn::Size::flex)
            used += out[c];
    }
    const auto fitted = [&](auto &&each) {
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].size == GridColumn::Size::fit)
                each(c);
    };
    // Negative when the fixed and fitted columns alone are wider than the table.
    double rest = width - used;
    double flexLeast = 0;
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].size == GridColumn::Size::flex)
            flexLeast += least[c];
    // Flexible columns keep a fair share; fitted columns give way when they would not leave one, first down
    // to their headings' longest words, and below what their cells need only when even that leaves the
    // flexible columns too narrow for their own words.
    const double flexFloor = weights > 0 ? std::max(std::min(width * 0.3, 120.0), flexLeast) : 0;
    // Each fitted column gives in proportion to its own slack. At width 300, fitted columns of 130
    // and 110 that need 50 and 70 leave 60, but the floor is 90; of the slack of 120, 30 is taken,
    // 20 from the first and 10 from the second, which leaves 110 and 100.
    if (rest < flexFloor) {
        double slack = 0;
        fitted([&](size_t c) { slack += out[c] - least[c]; });
        const double take = std::min(flexFloor - rest, slack);
        if (slack > 0)
            fitted([&](size_t c) { out[c] -= (out[c] - least[c]) * take / slack; });
        rest += take;
        const double floor = weights > 0 ? flexLeast : 0.0;
        if (rest < floor) {
            double total = 0;
            fitted([&](size_t c) { total += out[c]; });
            if (total > 0) {
                // Fitted columns of 200 in total that are 50 short shrink to 0.75 of their width.
                // The scale stops at 0.2, so that no fitted column vanishes, and the flexible ones
                // may then still lack room.
                const double scale = std::max(0.2, (total - (floor - rest)) / total);
                fitted([&](size_t c) { out[c] *= scale; });
                // Counted anew from the final widths, because the limit on the scale may have
                // freed less than was asked for.
                rest = width;
                for (size_t c = 0; c < columns.size(); ++c)
                    if (columns[c].size != GridColumn::Size::flex)
                        rest -= out[c];
            }
        }
    }
    if (weights > 0) {
        // Shares by weight; a column whose share would split one of its words takes what it needs, and the
        // others share the rest, as long as every flexible column can have its words whole.
        const double room = std::max(0.0, rest);
        // Pinned columns hold at their least width. With equal weights, a room of 200 and needs of
        // 120 and 40, the first pass gives 100 each and pins the first column; the second pass
        // gives 120 and 80. A pin is never undone, so the loop ends after at most one pass per
        // column and a last one without change.
        std::vector<bool> pinned(columns.size(), false);
        for (bool changed = true; changed;) {
            changed = false;
            double left = room;
            double share = 0;
            for (size_t c = 0; c < columns.size(); ++c) {
                if (columns[c].size != GridColumn::Size::flex)
                    continue;
                if (pinned[c])
                    left -= least[c];
                else
                    share += columns[c].value;
            }
            for (size_t c = 0; c < columns.size(); ++c) {
                if (columns[c].size != GridColumn::Size::flex)
                    continue;
                out[c] =
                    pinned[c] ? least[c] : (share > 0 ? std::max(0.0, left) * columns[c].value / share : 0);
                // When the needs together exceed the room nothing is pinned, and the plain shares
                // by weight stand.
                if (!pinned[c] && out[c] < least[c] && flexLeast <= room) {
                    pinned[c] = true;
                    changed = true;
                }
            }
        }
    } else if (rest > 0.01) {
        // No flexible column: the fitted ones share what is left so the table spans the width.
        double total = 0;
        // Growth follows the present widths: 60 left over turns fitted columns of 100 and 200 into
        // 120 and 240. Fixed columns keep their size, so a table of fixed columns only stays
        // narrower than `width`.
        fitted([&](size_t c) { total += out[c]; });
        fitted([&](size_t c) {
            if (total > 0)
                out[c] += rest * out[c] / total;
        });
    }
    return out;
}

// The tallest cell at its column's inner width sets the height. Cells past the last column are
// ignored, and a row with no cells still takes its padding.
double Grid::cellsHeight(const std::vector<ElementPtr> &cells, const std::vector<double> &widths,
                         const QMarginsF &padding) const
{
    double h = 0;
    for (size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
        if (cells[c])
            h = std::max(h, cells[c]->height(std::max(0.0, widths[c] - padding.left() - padding.right())));
    }
    return h + padding.top() + padding.bottom();
}

// Without a header the height is 0, not the bare padding that cellsHeight() would give.
double Grid::headerHeight(const std::vector<double> &widths) const
{
    return header.empty() ? 0 : cellsHeight(header, widths, headerPadding);
}

// `row` is not checked and must be below rows.size().
double Grid::rowHeight(size_t row, const std::vector<double> &widths) const
{
    return cellsHeight(rows[row], widths, cellPadding);
}

double Grid::height(double width) const
{
    const auto w = widths(width);
    double h = headerHeight(w);
    for (size_t r = 0; r < rows.size(); ++r)
        h += rowHeight(r, w);
    return h;
}

double Grid::naturalWidth() const
{
    double total = 0;
    for (double w : widths(0))
        total += w;
    return total;
}

// Draws from the top of `rect` down and ignores its height, so the caller must have checked that
// the rows fit. The frame closes around the rows given, so a table split over pages has its top
// and bottom rule on each part.
void Grid::paintPart(QPainter &painter, const QRectF &rect, const std::vector<double> &widths,
                     bool withHeader, size_t first, size_t last) const
{
    double total = 0;
    for (double w : widths)
        total += w;
    const double left = rect.left();
    double y = rect.top();
    // Holds the lower edge of the header and of each row painted, the last being the bottom of the
    // part.
    std::vector<double> rowTops;
    auto paintCells = [&](const std::vector<ElementPtr> &cells, const QMarginsF &pad, double h) {
        double x = left;
        for (size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
            if (cells[c]) {
                const QRectF inner(x + pad.left(), y + pad.top(),
                                   std::max(0.0, widths[c] - pad.left() - pad.right()),
                                   std::max(0.0, h - pad.top() - pad.bottom()));
                // The cell gets its own height, not the row's, so a short cell sits at the top of
                // a tall row.
                cells[c]->paint(
                    painter,
                    QRectF(inner.left(), inner.top(), inner.width(), cells[c]->height(inner.width())));
            }
            x += widths[c];
        }
    };
    if (withHeader && !header.empty()) {
        const double h = headerHeight(widths);
        // Filled before the cells are painted, or it would cover them.
        if (headerFill)
            painter.fillRect(QRectF(left, y, total, h), *headerFill);
        paintCells(header, headerPadding, h);
        y += h;
        rowTops.push_back(y);
    }
    for (size_t r = first; r < last; ++r) {
        const double h = rowHeight(r, widths);
        paintCells(rows[r], cellPadding, h);
        y += h;
        rowTops.push_back(y);
    }
    const double top = rect.top();
    const double bottom = y;
    // The rules come after all cells, so no fill hides them; the caller's pen and brush are put
    // back afterwards.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    auto line = [&](const std::optional<QPen> &pen, QPointF a, QPointF b) {
        if (!pen || pen->style() == Qt::NoPen)
            return;
        painter.setPen(*pen);
        painter.drawLine(a, b);
    };
    if (lines.betweenRows) {
        // Leaves out the last edge, which belongs to the bottom rule. Written as `i + 1 <` because
        // size() - 1 would wrap round when nothing was painted.
        for (size_t i = 0; i + 1 < rowTops.size(); ++i)
            line(lines.betweenRows, QPointF(left, rowTops[i]), QPointF(left + total, rowTops[i]));
    }
    if (lines.betweenColumns) {
        double x = left;
        for (size_t c = 0; c + 1 < widths.size(); ++c) {
            x += widths[c];
            line(lines.betweenColumns, QPointF(x, top), QPointF(x, bottom));
        }
    }
    line(lines.top, QPointF(left, top), QPointF(left + total, top));
    line(lines.bottom, QPointF(left, bottom), QPointF(left + total, bottom));
    line(lines.left, QPointF(left, top), QPointF(left, bottom));
    line(lines.right, QPointF(left + total, top), QPointF(left + total, bottom));
    painter.restore();
}

void Grid::paint(QPainter &painter, const QRectF &rect) const
{
    paintPart(painter, rect, widths(rect.width()), true, 0, rows.size());
}

} // namespace orvane::pdf

#include "shared/pdf/pdf_flow_document.h"

#include "shared/pdf/pdf_buffer.h"
#include "shared/pdf/pdf_grid.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace orvane::pdf {

namespace {

using DrawOp = std::function<void(QPainter &)>;

// Tables longer than this let go of each row's shaped text once it is measured.
constexpr size_t kKeepShapedRows = 200;

// The PDF writer states page boxes in whole points (A4 as 595 × 842). The exact size replaces them where it
// takes the same number of characters, so no offset in the file moves.
void exactPageBoxes(QByteArray &pdf, const QSizeF &size)
{
    const auto fixed = [](double v) {
        return QByteArray::number(v, 'f', 6);
    };
    const QByteArray exact = "/MediaBox [0 0 " + fixed(size.width()) + ' ' + fixed(size.height()) + ']';
    const QByteArray written =
        "/MediaBox [0 0 " + fixed(std::round(size.width())) + ' ' + fixed(std::round(size.height())) + ']';
    if (exact.size() != written.size() || exact == written)
        return;
    for (qsizetype at = pdf.indexOf(written); at >= 0; at = pdf.indexOf(written, at + written.size()))
        pdf.replace(at, written.size(), exact);
}

} // namespace

FlowDocument::FlowDocument(Setup setup)
    : m_setup(std::move(setup))
{ }

void FlowDocument::add(ElementPtr block, Keep keep)
{
    if (!block)
        return;
    m_blocks.push_back(std::move(block));
    m_keep.push_back(keep);
}

double FlowDocument::contentWidth() const
{
    return m_setup.pageSize.width() - m_setup.margins.left() - m_setup.margins.right();
}

QByteArray FlowDocument::render() const
{
    const double width = contentWidth();
    const double footerHeight =
        m_setup.footer ? text(QStringLiteral("0"), m_setup.footerStyle)->height(width) + 6 : 0;
    const double top = 0;
    double bottom = m_setup.fitHeightToContent
        ? 1e9
        : m_setup.pageSize.height() - m_setup.margins.top() - m_setup.margins.bottom() - footerHeight;

    // How much of the page the blocks from `i` on need together at its top: a table its header row and
    // first row, a block kept with the next one itself and what that one needs.
    const double pageRoom = bottom - top;
    std::vector<double> lead(m_blocks.size() + 1, 0);
    for (size_t i = m_blocks.size(); i-- > 0;) {
        const ElementPtr &block = m_blocks[i];
        if (const auto *grid = dynamic_cast<const Grid *>(block.get())) {
            const auto widths = grid->widths(width);
            lead[i] = grid->headerHeight(widths) + (grid->rows.empty() ? 0 : grid->rowHeight(0, widths));
            if (grid->rows.size() <= 1 && m_keep[i] == Keep::withNext)
                lead[i] += lead[i + 1];
        } else {
            lead[i] = block->height(width) + (m_keep[i] == Keep::withNext ? lead[i + 1] : 0);
        }
    }
    // What must share the page with the end of block `i`: nothing, unless it keeps with the next one and
    // the two fit on one page at all.
    const auto tail = [&](size_t i) {
        return m_keep[i] == Keep::withNext && lead[i + 1] < pageRoom ? lead[i + 1] : 0.0;
    };

    // Place every block on its page.
    std::vector<std::vector<DrawOp>> pages(1);
    double y = top;
    const auto room = [&] {
        return bottom - y;
    };
    const auto atTop = [&] {
        return y <= top;
    };
    const auto newPage = [&] {
        pages.emplace_back();
        y = top;
    };
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        const ElementPtr &block = m_blocks[b];
        if (const auto *grid = dynamic_cast<const Grid *>(block.get())) {
            const auto widths = grid->widths(width);
            const double headH = grid->headerHeight(widths);
            const size_t n = grid->rows.size();
            const double firstH = n > 0 ? grid->rowHeight(0, widths) : 0;
            const double after = tail(b);
            if (headH + firstH + (n <= 1 ? after : 0) > room() && !atTop())
                newPage();
            size_t first = 0;
            bool withHeader = true;
            double partTop = y;
            double partY = y + headH;
            // A long table keeps the heights of its rows, not their shaped text, until it paints them.
            const bool release = n > kKeepShapedRows;
            for (size_t r = 0; r < n; ++r) {
                const double h = grid->rowHeight(r, widths);
                if (release) {
                    for (const ElementPtr &cell : grid->rows[r])
                        cell->release();
                }
                // The last row goes on with what is kept with the table when both would not fit.
                const double need = h + (r + 1 == n ? after : 0);
                if (partY + need > bottom && r > first
                    && (partY + h > bottom || headH + need <= bottom - top)) {
                    // Close this page's part; the rest goes on with the header row again.
                    pages.back().push_back([grid, widths, partTop, first, r, withHeader, width](QPainter &p) {
                        grid->paintPart(p, QRectF(0, partTop, width, 0), widths, withHeader, first, r);
                    });
                    newPage();
                    first = r;
                    withHeader = grid->repeatHeader;
                    partTop = y;
                    partY = withHeader ? y + headH : y;
                }
                partY += h;
            }
            pages.back().push_back([grid, widths, partTop, first, n, withHeader, width](QPainter &p) {
                grid->paintPart(p, QRectF(0, partTop, width, 0), widths, withHeader, first, n);
            });
            y = partY;
            continue;
        }
        const double h = block->height(width);
        const double together = h + tail(b);
        if ((h > room() || (together > room() && together <= bottom - top)) && !atTop())
            newPage();
        const QRectF rect(0, y, width, h);
        pages.back().push_back([block, rect](QPainter &p) { block->paint(p, rect); });
        y += h;
    }

    QSizeF pageSize = m_setup.pageSize;
    if (m_setup.fitHeightToContent)
        pageSize.setHeight(y + m_setup.margins.top() + m_setup.margins.bottom());

    PdfBuffer pdf(m_setup.title,
                  QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
                              QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPdfWriter &writer = pdf.writer();
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("The PDF could not be started.");
    painter.setRenderHint(QPainter::Antialiasing);
    const int pageCount = static_cast<int>(pages.size());
    for (int i = 0; i < pageCount; ++i) {
        if (i > 0)
            writer.newPage();
        painter.save();
        painter.translate(m_setup.margins.left(), m_setup.margins.top());
        for (const DrawOp &op : pages[static_cast<size_t>(i)])
            op(painter);
        if (m_setup.footer) {
            const auto footer =
                text(m_setup.footer(i + 1, pageCount), m_setup.footerStyle, m_setup.footerStyle.align);
            const double h = footer->height(width);
            const double pageBottom =
                m_setup.pageSize.height() - m_setup.margins.top() - m_setup.margins.bottom();
            footer->paint(painter, QRectF(0, pageBottom - h, width, h));
        }
        painter.restore();
    }
    painter.end();
    QByteArray bytes = pdf.finish();
    exactPageBoxes(bytes, pageSize);
    return bytes;
}

} // namespace orvane::pdf

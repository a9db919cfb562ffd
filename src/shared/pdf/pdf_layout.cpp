/*
 * Turns a list of blocks (text, space, images, tables, page breaks) into a paged PDF. The add
 * methods only store blocks; render() does the work in two passes. The first measures each block
 * against the writer and lets Flow assign it to a page as a drawing operation with its position
 * already fixed. The second paints page after page, adding heading and footer, which has to wait
 * because the footer is given the page count. Measuring and drawing must use the same fonts,
 * widths and wrapping, or text would outgrow the space set aside for it.
 */
#include "shared/pdf/pdf_layout.h"

#include "shared/pdf/pdf_buffer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <variant>

namespace orvane {

namespace {

struct TextBlock
{
    QString text;
    PdfTextStyle style;
};
struct SpaceBlock
{
    double points = 0;
};
struct ImageBlock
{
    QImage image;
    double width = 0;
    Qt::Alignment align;
};
struct BreakBlock
{ };

using DrawOp = std::function<void(QPainter &)>;

// Shared by measuring and drawing, so that lines break at the same places in both.
constexpr int kWrap = Qt::TextWordWrap;

// Measures against `device`, the PDF writer, so the result is in the units the text is drawn in.
// Empty text counts as one line, which lets an empty text block work as a blank line.
double textHeight(const QString &text, const PdfTextStyle &style, double width, QPaintDevice *device)
{
    const QFontMetricsF fm(style.font(text), device);
    if (text.isEmpty())
        return fm.height();
    return fm.boundingRect(QRectF(0, 0, width, 1e6), kWrap | int(style.align), text).height();
}

// Everything is captured by value, because the operation runs only after all blocks have been
// placed.
DrawOp textOp(const QString &text, const PdfTextStyle &style, const QRectF &rect)
{
    return [text, style, rect](QPainter &p) {
        p.setFont(style.font(text));
        p.setPen(style.color);
        p.drawText(rect, kWrap | int(style.align) | Qt::AlignTop, text);
    };
}

// Places blocks onto pages.
class Flow
{
public:
    // Starts with one page, since place() adds to the last page; a layout without blocks therefore
    // still gives one page with its heading and footer.
    Flow(double width, double top, double bottom)
        : m_width(width)
        , m_top(top)
        , m_bottom(bottom)
        , m_y(top)
    {
        m_pages.emplace_back();
    }

    double width() const { return m_width; }
    double room() const { return m_bottom - m_y; }
    double pageHeight() const { return m_bottom - m_top; }
    // Goes by position, not by content: spacing at the head of a page already makes this false.
    bool atTop() const { return m_y <= m_top; }
    double y() const { return m_y; }

    void newPage()
    {
        m_pages.emplace_back();
        m_y = m_top;
    }
    // Moves to a new page unless `height` fits (an item taller than a page starts at the top and is cut).
    void need(double height)
    {
        // At the top a new page would offer no more room and would only leave an empty one behind.
        if (height > room() && !atTop())
            newPage();
    }
    // Does not check the room: callers call need() first, and only then read y() for the
    // operation's rectangle, since need() may have moved to a new page.
    void place(DrawOp op, double height)
    {
        m_pages.back().push_back(std::move(op));
        m_y += height;
    }
    // Spacing stops at the bottom of the page and the rest is dropped: with 25 points left, a
    // space of 40 uses 25 and nothing carries over to the next page.
    void skip(double height) { m_y = std::min(m_bottom, m_y + height); }

    // To be called once, at the end: it moves the pages out, and place() needs a last page to add
    // to.
    std::vector<std::vector<DrawOp>> take() { return std::move(m_pages); }

private:
    double m_width;
    double m_top;
    double m_bottom;
    double m_y;
    std::vector<std::vector<DrawOp>> m_pages;
};

// Either the table's own weights or the measured texts give the proportions, which are then scaled
// to fill `available` exactly. The number of headers sets the number of columns, with at least
// one; cells beyond it are neither measured nor drawn.
std::vector<double> columnWidths(const PdfTable &table, double available, QPaintDevice *device)
{
    const int cols = static_cast<int>(std::max<qsizetype>(table.headers.size(), 1));
    std::vector<double> weights(static_cast<size_t>(cols), 0);
    // Weights count only when there is one for every column; a shorter list is ignored as a whole.
    // The floor of 0.01 keeps the sum above zero for the division below.
    if (table.columnWeights.size() >= cols) {
        for (int c = 0; c < cols; ++c)
            weights[static_cast<size_t>(c)] = std::max(0.01, table.columnWeights.at(c));
    } else {
        const QFontMetricsF head(table.headerStyle.font(), device);
        const QFontMetricsF cell(table.cellStyle.font(), device);
        for (int c = 0; c < table.headers.size(); ++c)
            weights[static_cast<size_t>(c)] = head.horizontalAdvance(table.headers.at(c));
        // The widest texts of the first rows decide; enough to judge a column without measuring thousands.
        const qsizetype sample = std::min<qsizetype>(table.rows.size(), 400);
        for (qsizetype r = 0; r < sample; ++r) {
            const auto &row = table.rows.at(r);
            for (int c = 0; c < cols && c < row.size(); ++c) {
                auto &w = weights[static_cast<size_t>(c)];
                w = std::max(w, cell.horizontalAdvance(row.at(c)));
            }
        }
        // The limits keep a short column readable and stop a long one from crowding out the rest.
        // With 500 available and a padding of 5, texts of 20, 100 and 400 give 36, 110 and 300.
        for (auto &w : weights)
            w = std::clamp(w + 2 * table.padX, 36.0, available * 0.6);
    }
    double sum = 0;
    for (double w : weights)
        sum += w;
    // Carrying on that example, the sum of 446 is stretched to 500, so the columns become about
    // 40, 123 and 336. The limits above thus hold for the proportions, not for the final widths.
    for (auto &w : weights)
        w = w / sum * available;
    return weights;
}

} // namespace

// One entry of the layout, of exactly one kind. A new kind also needs a branch in render(), which
// passes over kinds it does not test for.
struct PdfLayout::Block
{
    std::variant<TextBlock, SpaceBlock, ImageBlock, PdfTable, BreakBlock> content;
};

PdfLayout::PdfLayout(PageSetup setup)
    : m_setup(std::move(setup))
{ }

PdfLayout::~PdfLayout() = default;

// Headings stack downwards in the order they are added, and the whole stack is drawn on every
// page.
void PdfLayout::addPageHeading(const QString &text, const PdfTextStyle &style)
{
    m_heading.emplace_back(text, style);
}

// The gap counts only when there is at least one heading.
void PdfLayout::setHeadingGap(double gap)
{
    m_headingGap = gap;
}

// `text` is called once per page during render(), with the page number from 1 and the number of
// pages.
void PdfLayout::setFooter(std::function<QString(int, int)> text, const PdfTextStyle &style)
{
    m_footer = std::move(text);
    m_footerStyle = style;
}

void PdfLayout::addText(const QString &text, const PdfTextStyle &style)
{
    m_blocks.push_back(std::make_shared<Block>(Block {TextBlock {text, style}}));
}

void PdfLayout::addSpacing(double points)
{
    m_blocks.push_back(std::make_shared<Block>(Block {SpaceBlock {points}}));
}

void PdfLayout::addImage(const QImage &image, double width, Qt::Alignment align)
{
    m_blocks.push_back(std::make_shared<Block>(Block {ImageBlock {image, width, align}}));
}

// The block keeps its own copy of the table, so later changes to the caller's table do not show.
void PdfLayout::addTable(const PdfTable &table)
{
    m_blocks.push_back(std::make_shared<Block>(Block {table}));
}

void PdfLayout::addPageBreak()
{
    m_blocks.push_back(std::make_shared<Block>(Block {BreakBlock {}}));
}

// Needs only the page setup, so callers can size images or text before anything is rendered.
double PdfLayout::contentWidth() const
{
    const QPageLayout layout(m_setup.size, m_setup.orientation, m_setup.margins, QPageLayout::Point);
    return layout.paintRect(QPageLayout::Point).width();
}

// Leaves the stored blocks as they are. Throws std::runtime_error when painting cannot begin on
// the writer.
QByteArray PdfLayout::render() const
{
    PdfBuffer pdf(m_setup.title,
                  QPageLayout(m_setup.size, m_setup.orientation, m_setup.margins, QPageLayout::Point));
    QPdfWriter &writer = pdf.writer();

    // Moved so that its corner lies at 0,0, the point from which all positions below are counted.
    const QRectF area = writer.pageLayout()
                            .paintRect(QPageLayout::Point)
                            .translated(-m_setup.margins.left(), -m_setup.margins.top());
    const double width = area.width();

    // Heading and footer heights, reserved on every page.
    double headingHeight = 0;
    for (const auto &[text, style] : m_heading)
        headingHeight += textHeight(text, style, width, &writer);
    if (!m_heading.empty())
        headingHeight += m_headingGap;
    double footerHeight = 0;
    // One line of text plus 6 points that stay blank above it.
    if (m_footer)
        footerHeight = QFontMetricsF(m_footerStyle.font(), &writer).height() + 6;

    // With an area 700 high, a heading of 60 and a footer of 18, blocks run from 60 to 682.
    Flow flow(width, headingHeight, area.height() - footerHeight);

    for (const auto &block : m_blocks) {
        if (const auto *t = std::get_if<TextBlock>(&block->content)) {
            const double h = textHeight(t->text, t->style, width, &writer);
            flow.need(h);
            flow.place(textOp(t->text, t->style, QRectF(0, flow.y(), width, h)), h);
        } else if (const auto *s = std::get_if<SpaceBlock>(&block->content)) {
            flow.skip(s->points);
        } else if (const auto *img = std::get_if<ImageBlock>(&block->content)) {
            // Also keeps a width of zero out of the division below.
            if (img->image.isNull() || img->image.width() == 0)
                continue;
            // An image wider than the page is narrowed and its height follows: 1000 by 500 pixels
            // at a width of 200 is drawn 100 high.
            const double w = std::min(img->width, width);
            const double h = w * img->image.height() / img->image.width();
            flow.need(h);
            double x = 0;
            if (img->align & Qt::AlignHCenter)
                x = (width - w) / 2;
            else if (img->align & Qt::AlignRight)
                x = width - w;
            const QRectF rect(x, flow.y(), w, h);
            const QImage image = img->image;
            flow.place([image, rect](QPainter &p) { p.drawImage(rect, image); }, h);
        } else if (std::holds_alternative<BreakBlock>(block->content)) {
            // Nothing happens at the top of a page, so two breaks in a row, or one at the very
            // start, leave no empty page.
            if (!flow.atTop())
                flow.newPage();
        } else if (const auto *table = std::get_if<PdfTable>(&block->content)) {
            const auto widths = columnWidths(*table, width, &writer);
            const int cols = static_cast<int>(widths.size());
            auto alignOf = [table](int c) {
                // `rightAligned` may be shorter than the columns; those it does not cover are
                // aligned left.
                return (c < table->rightAligned.size() && table->rightAligned.at(c)) ? Qt::AlignRight
                                                                                     : Qt::AlignLeft;
            };
            auto rowHeight = [&](const QStringList &cells, const PdfTextStyle &style) {
                // Starting from one line keeps a row of empty cells, or of none, from collapsing
                // to its padding.
                double h = QFontMetricsF(style.font(), &writer).height();
                for (int c = 0; c < cols && c < cells.size(); ++c) {
                    PdfTextStyle st = style;
                    st.align = alignOf(c);
                    h = std::max(h,
                                 textHeight(cells.at(c), st, widths[static_cast<size_t>(c)] - 2 * table->padX,
                                            &writer));
                }
                return h + 2 * table->padY;
            };
            // Builds the operation for one row at a fixed place. It copies the cells and widths
            // but holds only a pointer to the table, which stays valid because the block outlives
            // the painting at the end of render().
            auto rowOp = [table, widths, cols, alignOf](const QStringList &cells, const PdfTextStyle &style,
                                                        std::optional<QColor> fill, double y, double h,
                                                        bool ruleBelow) {
                return [=](QPainter &p) {
                    double total = 0;
                    for (double w : widths)
                        total += w;
                    if (fill)
                        p.fillRect(QRectF(0, y, total, h), *fill);
                    p.setFont(style.font(cells.join(QLatin1Char(' '))));
                    p.setPen(style.color);
                    double x = 0;
                    for (int c = 0; c < cols; ++c) {
                        const double w = widths[static_cast<size_t>(c)];
                        if (c < cells.size()) {
                            const QRectF r(x + table->padX, y + table->padY, w - 2 * table->padX,
                                           h - 2 * table->padY);
                            p.drawText(r, kWrap | int(alignOf(c)) | Qt::AlignTop, cells.at(c));
                        }
                        x += w;
                    }
                    if (ruleBelow) {
                        p.setPen(QPen(table->rule, table->ruleWidth));
                        p.drawLine(QPointF(0, y + h), QPointF(total, y + h));
                    }
                };
            };

            const double headH = rowHeight(table->headers, table->headerStyle);
            // Reads flow.y() at each call, so the same helper serves the first heading row and the
            // repeats on later pages.
            auto placeHeader = [&] {
                flow.place(rowOp(table->headers, table->headerStyle, table->headerBackground, flow.y(), headH,
                                 false),
                           headH);
            };
            // Keep the heading row together with at least the first row.
            const double firstH =
                table->rows.isEmpty() ? 0 : rowHeight(table->rows.first(), table->cellStyle);
            flow.need(headH + firstH);
            placeHeader();
            const qsizetype n = table->rows.size();
            for (qsizetype r = 0; r < n; ++r) {
                const auto &cells = table->rows.at(r);
                const double h = (r == 0) ? firstH : rowHeight(cells, table->cellStyle);
                // A row is never split. One that does not fit moves to a new page, once only: if
                // it is still too tall there it is placed anyway and runs past the bottom. On a
                // page with nothing on it yet there is no move, as the next would have no more
                // room.
                if (h > flow.room() && flow.room() < flow.pageHeight()) {
                    flow.newPage();
                    if (table->repeatHeader)
                        placeHeader();
                }
                std::optional<QColor> fill;
                // Counted over the whole table, not per page, so the alternation carries on across
                // a break: the second, fourth and sixth rows are filled.
                if (table->stripe && r % 2 == 1)
                    fill = table->stripe;
                // The last argument leaves out the rule below the table's last row.
                flow.place(rowOp(cells, table->cellStyle, fill, flow.y(), h, r + 1 < n), h);
            }
        }
    }

    // The number of pages is final only from here on.
    auto pages = flow.take();
    const int pageCount = static_cast<int>(pages.size());
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("The PDF could not be started.");
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < pageCount; ++i) {
        // The painter's start already opened the first page.
        if (i > 0)
            writer.newPage();
        double y = 0;
        // Measured as in the sum above, so the stack ends where the heading gap begins.
        for (const auto &[text, style] : m_heading) {
            const double h = textHeight(text, style, width, &writer);
            textOp(text, style, QRectF(0, y, width, h))(painter);
            y += h;
        }
        for (const auto &op : pages[static_cast<size_t>(i)])
            op(painter);
        if (m_footer) {
            PdfTextStyle st = m_footerStyle;
            const double h = QFontMetricsF(st.font(), &writer).height();
            // Set against the lower edge of the area, below the space the flow could use.
            textOp(m_footer(i + 1, pageCount), st, QRectF(0, area.height() - h, width, h))(painter);
        }
    }
    // Painting must end before the bytes are taken, because the writer completes the PDF when its
    // painter ends.
    painter.end();
    return pdf.finish();
}

} // namespace orvane

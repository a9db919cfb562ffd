/*
 * Builds a page's content as a tree of elements that measure themselves before they are drawn. A
 * parent hands each child a width, gets its height back, and later paints it into a rectangle of
 * that size, so both steps must arrive at the same widths. Text is the costly leaf: it keeps its
 * layout and figures between those calls and drops the layout once painted. Containers accept null
 * children, because an unusable picture comes out as null.
 */
#include "shared/pdf/pdf_element.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orvane::pdf {

// Writer and buffer are made on the first call and never deleted, so a layout that still refers to
// the device can be dropped at any time, even as the program ends.
QPaintDevice *measureDevice()
{
    // A writer that is never painted on: its metrics are those of every PDF we write (72 dots per inch).
    static QBuffer *buffer = new QBuffer;
    static QPdfWriter *writer = [] {
        auto *w = new QPdfWriter(buffer);
        w->setResolution(72);
        return w;
    }();
    return writer;
}

namespace {

// Wide enough that in practice only an explicit line separator ends a line.
constexpr double kUnbounded = 1e6;

// Embedding, override and isolate marks count too, since they can change the order in which text
// runs. `minWidth` uses the answer to decide whether cursor positions on a line can stand for
// widths.
bool hasRightToLeft(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO
            || d == QChar::DirRLI;
    });
}

// A paragraph in one or more styles. Its const methods fill in the mutable fields as they go, so
// one element is not for use from two threads at once.
class TextElement : public Element
{
public:
    TextElement(QList<Span> spans, Qt::Alignment align)
        : m_align(align)
    {
        // One run needs no formats: the layout's own font and the pen's colour draw it.
        const bool formatted = spans.size() > 1;
        for (Span &span : spans) {
            QString piece = span.text;
            // A Windows line end becomes one `\n` first, so that it ends one line and not two. The
            // layout breaks at a line separator, not at `\n`.
            piece.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
            piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
            const QFont font = span.style.font(piece);
            if (formatted) {
                QTextLayout::FormatRange range;
                // Positions count in the changed text: "A\r\nB" is three characters by now, so the
                // span after it starts at 3.
                range.start = static_cast<int>(m_text.size());
                range.length = static_cast<int>(piece.size());
                range.format.setFont(font, QTextCharFormat::FontPropertiesAll);
                range.format.setForeground(span.style.color);
                m_formats.append(range);
            }
            if (&span == &spans.front()) {
                m_base = font;
                m_color = span.style.color;
            }
            m_text += piece;
        }
        // Without spans a font is still needed, because `lay` takes the height of an empty text
        // from it.
        if (spans.isEmpty())
            m_base = PdfTextStyle {}.font();
    }

    // The last height is kept apart from the layout, so asking again for the same width after
    // `release` lays nothing out. Only one width is remembered.
    double height(double width) const override
    {
        if (width != m_cachedWidth) {
            m_cachedHeight = lay(width);
            m_cachedWidth = width;
        }
        return m_cachedHeight;
    }

    double naturalWidth() const override
    {
        if (m_natural < 0) {
            lay(kUnbounded);
            double w = 0;
            for (int i = 0; i < m_layout->lineCount(); ++i)
                w = std::max(w, m_layout->lineAt(i).naturalTextWidth());
            // Rounded up to a hundredth with one more added, so the text does not wrap when it is
            // given this very width back: 50.123 becomes 50.13, then 50.14.
            m_natural = std::ceil(w * 100) / 100 + 0.01;
        }
        return m_natural;
    }

    // Worked out once and kept, in one of three ways: the natural width when the text is a single
    // run, cursor positions on the paragraph's line when it is all left to right in one face, and
    // a separate layout for each run otherwise.
    double minWidth() const override
    {
        if (m_min < 0) {
            // The widest run between spaces, a currency sign kept with the figure after it ("₹ 1,008.00"):
            // at that width a line breaks only between words, never inside one or inside an amount.
            double w = 0;
            const auto measure = [&](qsizetype from, qsizetype to) {
                if (to <= from)
                    return;
                // Measured in the first run's face; a bold run is given the bold face's width.
                QFont font = m_base;
                // A run takes the face in force at its first character, even if another span
                // begins inside it.
                for (const QTextLayout::FormatRange &range : m_formats) {
                    if (range.start <= from && from < range.start + range.length)
                        font = range.format.font();
                }
                // Laid out as the paragraph itself is, so that the two agree to the last fraction.
                QTextLayout run(m_text.mid(from, to - from), font, measureDevice());
                // These options mirror the ones in `lay`; a change to either belongs in both.
                QTextOption option;
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                option.setUseDesignMetrics(true);
                run.setTextOption(option);
                run.beginLayout();
                QTextLine line = run.createLine();
                if (line.isValid()) {
                    line.setLineWidth(kUnbounded);
                    w = std::max(w, line.naturalTextWidth());
                }
                run.endLayout();
            };
            const auto isSpace = [](QChar c) {
                return c.isSpace() || c == QChar::LineSeparator;
            };
            std::vector<std::pair<qsizetype, qsizetype>> runs;
            qsizetype start = 0;
            // Goes one past the last character, so that the end of the text closes the last run as
            // a space would.
            for (qsizetype i = 0; i <= m_text.size(); ++i) {
                if (i < m_text.size() && !isSpace(m_text[i]))
                    continue;
                // A run of currency signs holds on to what follows it.
                bool sign = i > start;
                for (qsizetype k = start; k < i && sign; ++k)
                    sign = m_text[k].category() == QChar::Symbol_Currency;
                // In "Total ₹ 1,008.00 due" the space at 7 follows only a sign, so `start` stays
                // at 6 and the run closes at 16, giving "₹ 1,008.00" whole. Only a plain space is
                // bridged; a line break after the sign still ends the run.
                if (sign && i < m_text.size() && m_text[i] == QLatin1Char(' '))
                    continue;
                // Two spaces in a row give an empty run here, which both ways of measuring skip.
                runs.emplace_back(start, i);
                start = i + 1;
            }
            // A text of one run in one face measures as the paragraph does: its natural width.
            if (m_formats.isEmpty() && runs.size() == 1 && runs.front().first == 0) {
                // Covers the empty text too, which comes out as the one run from 0 to 0.
                m_min = naturalWidth();
                return m_min;
            }
            // Right-to-left text is kept out because the end of a run can lie left of its start
            // there, which would make the difference negative. The text is laid out again below
            // even if the natural width is known, since the layout may have been released or laid
            // narrower since.
            if (m_formats.isEmpty() && !hasRightToLeft(m_text)) {
                // Left to right in one face: each run's width on the paragraph's own line, as its line
                // breaking sees it, without shaping the run again.
                lay(kUnbounded);
                for (const auto &[from, to] : runs) {
                    // A run holds no line separator, so both its ends fall on one line, and
                    // subtracting them cancels any shift the alignment adds.
                    const QTextLine line = m_layout->lineForTextPosition(static_cast<int>(from));
                    if (to > from && line.isValid())
                        w = std::max(
                            w, line.cursorToX(static_cast<int>(to)) - line.cursorToX(static_cast<int>(from)));
                }
            } else {
                for (const auto &[from, to] : runs)
                    measure(from, to);
            }
            // Rounded the same way as `naturalWidth` and capped by it, so the minimum never
            // exceeds the natural width.
            m_min = std::min(naturalWidth(), std::ceil(w * 100) / 100 + 0.01);
        }
        return m_min;
    }

    void paint(QPainter &painter, const QRectF &rect) const override
    {
        if (m_text.isEmpty())
            return;
        lay(rect.width());
        if (m_formats.isEmpty())
            painter.setPen(m_color);
        m_layout->draw(&painter, rect.topLeft());
        // Painting is the last use: what the layout holds goes with it.
        release();
    }

    // The laid width is reset together with the layout. Left standing, it would make `lay` return
    // early with a new layout that has no lines, and `paint` would draw nothing. The measured
    // figures stay, and a later call that needs the layout builds it again.
    void release() const override
    {
        m_layout.reset();
        m_laidWidth = -1;
    }

private:
    // Lays the text out `width` wide on the one layout of this element, unless it already is. Returns the
    // height.
    double lay(double width) const
    {
        if (!m_layout) {
            m_layout = std::make_unique<QTextLayout>(m_text, m_base, measureDevice());
            if (!m_formats.isEmpty())
                m_layout->setFormats(m_formats);
            // Only the horizontal part reaches the layout; the vertical position comes from the
            // rectangle the parent passes to `paint`.
            QTextOption option(m_align & Qt::AlignHorizontal_Mask);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            option.setUseDesignMetrics(true);
            m_layout->setTextOption(option);
            m_layout->setCacheEnabled(true);
        }
        if (width == m_laidWidth)
            return m_laidHeight;
        // Laying out again starts from nothing, shaping included. A text laid out on one line that fits the
        // new width keeps that line: only its width (which places it when aligned) changes.
        if (m_laidWidth >= 0 && m_layout->lineCount() == 1) {
            QTextLine line = m_layout->lineAt(0);
            // A text 80 wide, laid out unbounded for `naturalWidth`, keeps its line at a width of
            // 120. At 60 it fails this test and is broken into lines afresh below.
            if (line.textLength() == m_text.size() && line.naturalTextWidth() <= width) {
                line.setLineWidth(width);
                m_laidWidth = width;
                return m_laidHeight;
            }
        }
        double y = 0;
        m_layout->beginLayout();
        // Lines are stacked from the top down, so the running `y` ends as the height.
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout->endLayout();
        // An empty text still takes the height of its font, so a blank cell holds its line open.
        if (m_text.isEmpty())
            y = QFontMetricsF(m_base, measureDevice()).height();
        m_laidWidth = width;
        m_laidHeight = y;
        return y;
    }

    QString m_text;
    QList<QTextLayout::FormatRange> m_formats;
    QFont m_base;
    QColor m_color = Qt::black;
    Qt::Alignment m_align;
    mutable std::unique_ptr<QTextLayout> m_layout;
    // In these fields -1 means not worked out yet, and each height counts only together with the
    // width beside it.
    mutable double m_laidWidth = -1;
    mutable double m_laidHeight = 0;
    mutable double m_cachedWidth = -1;
    mutable double m_cachedHeight = 0;
    mutable double m_natural = -1;
    mutable double m_min = -1;
};

// Takes up room and draws nothing; its height is the same at every width.
class SpaceElement : public Element
{
public:
    SpaceElement(double h, double w)
        : m_h(h)
        , m_w(w)
    { }
    double height(double) const override { return m_h; }
    double naturalWidth() const override { return m_w; }
    void paint(QPainter &, const QRectF &) const override { }

private:
    double m_h;
    double m_w;
};

class RuleElement : public Element
{
public:
    RuleElement(double thickness, QColor color, bool dashed)
        : m_thickness(thickness)
        , m_color(color)
        , m_dashed(dashed)
    { }
    double height(double) const override { return m_thickness; }
    // A rule asks for no width of its own, so it shows only where the parent gives it some: in a
    // stretched column, say, or as a flex child of a row.
    double naturalWidth() const override { return 0; }
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        if (!m_dashed) {
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), m_thickness), m_color);
            return;
        }
        // Dashes of 3 with gaps of 3, the last one cut at the edge: across 20 they start at 0, 6,
        // 12 and 18, and the last is 2 long.
        for (double x = rect.left(); x < rect.right(); x += 6)
            painter.fillRect(QRectF(x, rect.top(), std::min(3.0, rect.right() - x), m_thickness), m_color);
    }

private:
    double m_thickness;
    QColor m_color;
    bool m_dashed;
};

class PictureElement : public Element
{
public:
    // Fills the height first and gives way only if that makes it too wide: a 400 by 100 image with
    // a height of 50 and at most 120 across starts as 200 by 50 and ends as 120 by 30. The image
    // must have a height above 0, which `picture` checks.
    PictureElement(QImage image, double maxHeight, std::optional<double> maxWidth)
        : m_image(std::move(image))
    {
        const double ratio = double(m_image.width()) / m_image.height();
        m_h = maxHeight;
        m_w = maxHeight * ratio;
        if (maxWidth && m_w > *maxWidth) {
            m_w = *maxWidth;
            m_h = m_w / ratio;
        }
    }
    double height(double) const override { return m_h; }
    double naturalWidth() const override { return m_w; }
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        // Given less width than it asked for, the picture shrinks in proportion and sits in the
        // middle: one of 120 by 30 in a rectangle 60 by 30 is drawn 60 by 15, with 7.5 free above
        // and below.
        double w = std::min(m_w, rect.width());
        double h = w * m_h / m_w;
        const QRectF target(rect.left() + (rect.width() - w) / 2, rect.top() + (rect.height() - h) / 2, w, h);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
    double m_w = 0;
    double m_h = 0;
};

// A QR code encoded once, when the element is made, and drawn as vector shapes in a square of
// fixed size.
class QrElement : public Element
{
public:
    QrElement(const QByteArray &text, double size, QColor color)
        : m_size(size)
        , m_color(color)
    {
        // Version 0 lets the library pick the smallest code that holds the bytes, at the lowest
        // level of error correction.
        QRcode *code =
            QRcode_encodeData(static_cast<int>(text.size()),
                              reinterpret_cast<const unsigned char *>(text.constData()), 0, QR_ECLEVEL_L);
        // Encoding can fail, for instance on data too long for any code. `m_modules` then stays 0:
        // the square keeps its room, but nothing is painted in it.
        if (!code)
            return;
        m_modules = code->width;
        m_dark.resize(static_cast<size_t>(m_modules * m_modules));
        // Modules come row by row, and the lowest bit of each byte says whether the module is
        // dark.
        for (int i = 0; i < m_modules * m_modules; ++i)
            m_dark[static_cast<size_t>(i)] = (code->data[i] & 1) != 0;
        // The library's result is ours to free, once the modules have been copied.
        QRcode_free(code);
    }
    double height(double) const override { return m_size; }
    double naturalWidth() const override { return m_size; }
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        if (m_modules == 0)
            return;
        const double cell = m_size / m_modules;
        // Centred across the rectangle but set at its top.
        const double left = rect.left() + (rect.width() - m_size) / 2;
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (int y = 0; y < m_modules; ++y) {
            int x = 0;
            while (x < m_modules) {
                if (!m_dark[static_cast<size_t>(y * m_modules + x)]) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < m_modules && m_dark[static_cast<size_t>(y * m_modules + end)])
                    ++end;
                // Dark neighbours in a row become one rectangle, which means fewer shapes and no
                // seams between them: dark, dark, light, dark with cells of 2 gives one rectangle
                // 4 wide at 0 and one 2 wide at 6.
                path.addRect(QRectF(left + x * cell, rect.top() + y * cell, (end - x) * cell, cell));
                x = end;
            }
        }
        painter.save();
        // With smoothing on, the edges where two rows meet could show as pale hairlines through
        // the dark areas.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(path, m_color);
        painter.restore();
    }

private:
    double m_size;
    QColor m_color;
    int m_modules = 0;
    std::vector<bool> m_dark;
};

// Stacks its children from the top down, without gaps; distance between them comes from space
// elements.
class ColumnElement : public Element
{
public:
    ColumnElement(std::vector<ElementPtr> children, Cross cross)
        : m_children(std::move(children))
        , m_cross(cross)
    {
        // Null children go at once, so the methods below need no test and a caller can pass an
        // optional part as it is.
        std::erase(m_children, nullptr);
    }
    double height(double width) const override
    {
        double h = 0;
        for (const auto &child : m_children)
            h += child->height(widthOf(*child, width));
        return h;
    }
    double naturalWidth() const override
    {
        double w = 0;
        for (const auto &child : m_children)
            w = std::max(w, child->naturalWidth());
        return w;
    }
    double minWidth() const override
    {
        double w = 0;
        for (const auto &child : m_children)
            w = std::max(w, child->minWidth());
        return w;
    }
    void release() const override
    {
        for (const auto &child : m_children)
            child->release();
    }
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        double y = rect.top();
        for (const auto &child : m_children) {
            const double w = widthOf(*child, rect.width());
            // Asked for at the same width as in `height`, so the children take up exactly the room
            // that was measured.
            const double h = child->height(w);
            double x = rect.left();
            if (m_cross == Cross::centre)
                x += (rect.width() - w) / 2;
            else if (m_cross == Cross::right)
                x += rect.width() - w;
            child->paint(painter, QRectF(x, y, w, h));
            y += h;
        }
    }

private:
    // The one width rule behind both `height` and `paint`. Unless stretched, a child gets its
    // natural width, cut to the column's, and `paint` then uses what is left over to centre it or
    // push it right.
    double widthOf(const Element &child, double width) const
    {
        return m_cross == Cross::stretch ? width : std::min(width, child.naturalWidth());
    }

    std::vector<ElementPtr> m_children;
    Cross m_cross;
};

// Sets its children side by side, as tall as the tallest. What `value` means depends on the
// child's size kind: a width when fixed, a share when flex, and nothing when natural.
class RowElement : public Element
{
public:
    RowElement(std::vector<RowChild> children, RowAlign align)
        : m_children(std::move(children))
        , m_align(align)
    {
        std::erase_if(m_children, [](const RowChild &c) { return c.element == nullptr; });
    }
    double height(double width) const override
    {
        const auto widths = widthsFor(width);
        double h = 0;
        for (size_t i = 0; i < m_children.size(); ++i)
            h = std::max(h, m_children[i].element->height(widths[i]));
        return h;
    }
    double naturalWidth() const override
    {
        double w = 0;
        for (const auto &child : m_children)
            w += child.size == RowChild::Size::fixed ? child.value : child.element->naturalWidth();
        return w;
    }
    double minWidth() const override
    {
        double w = 0;
        for (const auto &child : m_children) {
            // Only flex children count at their narrowest. Fixed and natural ones count at the
            // width `widthsFor` seeks for them, since it does not squeeze them to make room for
            // the others.
            w += child.size == RowChild::Size::fixed ? child.value
                : child.size == RowChild::Size::flex ? child.element->minWidth()
                                                     : child.element->naturalWidth();
        }
        return w;
    }
    void release() const override
    {
        for (const auto &child : m_children)
            child.element->release();
    }
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        const auto widths = widthsFor(rect.width());
        double x = rect.left();
        for (size_t i = 0; i < m_children.size(); ++i) {
            // Each child keeps its own height, and any other alignment than centre or bottom
            // leaves it at the top.
            const double h = m_children[i].element->height(widths[i]);
            double y = rect.top();
            if (m_align == RowAlign::centre)
                y += (rect.height() - h) / 2;
            else if (m_align == RowAlign::bottom)
                y += rect.height() - h;
            m_children[i].element->paint(painter, QRectF(x, y, widths[i], h));
            x += widths[i];
        }
    }

private:
    // Shares out the width in two passes: fixed and natural children first, in order, then the
    // flex ones by weight. At 210, a natural child of 50, a fixed one of 10 and flex weights of 1
    // and 2 leave 150, shared as 50 and 100.
    std::vector<double> widthsFor(double width) const
    {
        std::vector<double> widths(m_children.size(), 0);
        double used = 0;
        double weights = 0;
        for (size_t i = 0; i < m_children.size(); ++i) {
            const RowChild &c = m_children[i];
            if (c.size == RowChild::Size::flex) {
                weights += c.value;
                continue;
            }
            const double want = c.size == RowChild::Size::fixed ? c.value : c.element->naturalWidth();
            // A child that no longer fits gets what is left, down to 0, so the row does not run
            // past its width.
            widths[i] = std::max(0.0, std::min(want, width - used));
            used += widths[i];
        }
        const double rest = std::max(0.0, width - used);
        for (size_t i = 0; i < m_children.size(); ++i) {
            // Weights that add up to 0 would divide by zero; such children keep a width of 0.
            if (m_children[i].size == RowChild::Size::flex && weights > 0)
                widths[i] = rest * m_children[i].value / weights;
        }
        return widths;
    }

    std::vector<RowChild> m_children;
    RowAlign m_align;
};

// Sets items side by side and starts a new line when the next one does not fit.
class WrapElement : public Element
{
public:
    WrapElement(std::vector<ElementPtr> items, double gap, double lineGap)
        : m_items(std::move(items))
        , m_gap(gap)
        , m_lineGap(lineGap)
    {
        std::erase(m_items, nullptr);
    }
    double height(double width) const override { return place(width, nullptr, QPointF()); }
    // The width that holds all items on one line, gaps included.
    double naturalWidth() const override
    {
        double w = 0;
        for (size_t i = 0; i < m_items.size(); ++i)
            w += m_items[i]->naturalWidth() + (i > 0 ? m_gap : 0);
        return w;
    }
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        place(rect.width(), &painter, rect.topLeft());
    }

private:
    // Measures when `painter` is null and paints as well when it is not. One walk serves both, so
    // the line breaks painted are the ones measured.
    double place(double width, QPainter *painter, QPointF origin) const
    {
        double x = 0;
        double y = 0;
        double lineHeight = 0;
        bool lineEmpty = true;
        for (const auto &item : m_items) {
            // An item wider than the whole line is cut to its width and so gets a line to itself.
            const double w = std::min(width, item->naturalWidth());
            // At a width of 100 with a gap of 10, items of 40, 40 and 40 put two on the first
            // line, ending at 90; the third would reach 140 and moves down. The first item on a
            // line is not tested, so no line stays empty.
            if (!lineEmpty && x + m_gap + w > width) {
                y += lineHeight + m_lineGap;
                x = 0;
                lineHeight = 0;
                lineEmpty = true;
            }
            if (!lineEmpty)
                x += m_gap;
            const double h = item->height(w);
            if (painter)
                item->paint(*painter, QRectF(origin.x() + x, origin.y() + y, w, h));
            x += w;
            lineHeight = std::max(lineHeight, h);
            lineEmpty = false;
        }
        return lineEmpty && m_items.empty() ? 0 : y + lineHeight;
    }

    std::vector<ElementPtr> m_items;
    double m_gap;
    double m_lineGap;
};

// Padding around one child, with an optional fill and border. Without a child it is just its
// padding.
class BoxElement : public Element
{
public:
    BoxElement(ElementPtr child, BoxLook look)
        : m_child(std::move(child))
        , m_look(std::move(look))
    { }
    double height(double width) const override
    {
        // Padding wider than the box leaves the child 0, not a negative width.
        const double inner = std::max(0.0, width - m_look.padding.left() - m_look.padding.right());
        return (m_child ? m_child->height(inner) : 0) + m_look.padding.top() + m_look.padding.bottom();
    }
    double naturalWidth() const override
    {
        return (m_child ? m_child->naturalWidth() : 0) + m_look.padding.left() + m_look.padding.right();
    }
    double minWidth() const override
    {
        return (m_child ? m_child->minWidth() : 0) + m_look.padding.left() + m_look.padding.right();
    }
    void release() const override
    {
        if (m_child)
            m_child->release();
    }
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        // The order matters: the fill goes under the child, and the border over both.
        if (m_look.fill)
            painter.fillRect(rect, *m_look.fill);
        if (m_child)
            m_child->paint(painter, rect.marginsRemoved(m_look.padding));
        if (m_look.border) {
            painter.save();
            painter.setPen(*m_look.border);
            painter.setBrush(Qt::NoBrush);
            // A stroke runs along the middle of its line, so it is drawn half its width further
            // in: a border of 2 is inset by 1 and stays inside the rectangle. It takes no room in
            // `height`; the padding has to allow for it.
            const double half = m_look.border->widthF() / 2;
            painter.drawRect(rect.adjusted(half, half, -half, -half));
            painter.restore();
        }
    }

private:
    ElementPtr m_child;
    BoxLook m_look;
};

} // namespace

ElementPtr text(QList<Span> spans, Qt::Alignment align)
{
    return std::make_shared<TextElement>(std::move(spans), align);
}

ElementPtr text(const QString &text, const PdfTextStyle &style, Qt::Alignment align)
{
    // A list of one span, so the text is drawn with the layout's own font and the pen, without
    // formats.
    return std::make_shared<TextElement>(QList<Span> {{text, style}}, align);
}

ElementPtr space(double height, double width)
{
    return std::make_shared<SpaceElement>(height, width);
}

ElementPtr rule(double thickness, const QColor &color, bool dashed)
{
    return std::make_shared<RuleElement>(thickness, color, dashed);
}

ElementPtr picture(const QByteArray &bytes, double maxHeight, std::optional<double> maxWidth)
{
    if (bytes.isEmpty())
        return nullptr;
    // Bytes that cannot be decoded give a null image, which the overload below turns into a null
    // element.
    return picture(QImage::fromData(bytes), maxHeight, maxWidth);
}

ElementPtr picture(const QImage &image, double maxHeight, std::optional<double> maxWidth)
{
    // This also keeps the proportion in `PictureElement` from dividing by zero.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return nullptr;
    return std::make_shared<PictureElement>(image, maxHeight, maxWidth);
}

ElementPtr qrCode(const QByteArray &text, double size, const QColor &color)
{
    return std::make_shared<QrElement>(text, size, color);
}

ElementPtr column(std::vector<ElementPtr> children, Cross cross)
{
    return std::make_shared<ColumnElement>(std::move(children), cross);
}

RowChild natural(ElementPtr element)
{
    return {std::move(element), RowChild::Size::natural, 0};
}

RowChild fixed(ElementPtr element, double width)
{
    return {std::move(element), RowChild::Size::fixed, width};
}

// The weight counts only against the other flex children of the same row.
RowChild flex(ElementPtr element, double weight)
{
    return {std::move(element), RowChild::Size::flex, weight};
}

ElementPtr row(std::vector<RowChild> children, RowAlign align)
{
    return std::make_shared<RowElement>(std::move(children), align);
}

ElementPtr wrap(std::vector<ElementPtr> items, double gap, double lineGap)
{
    return std::make_shared<WrapElement>(std::move(items), gap, lineGap);
}

ElementPtr spread(ElementPtr left, ElementPtr right, double gap)
{
    // The gap and the right side take their width first, and the left, as the only flex child,
    // gets the rest and may wrap: at 200, with a right side of 60 and a gap of 10, it has 130.
    return row({flex(std::move(left)), fixed(space(0), gap), natural(std::move(right))});
}

ElementPtr box(ElementPtr child, BoxLook look)
{
    return std::make_shared<BoxElement>(std::move(child), std::move(look));
}

} // namespace orvane::pdf

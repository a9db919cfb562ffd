#pragma once

#include "shared/pdf/pdf_text_style.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPen>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;
class QRectF;

namespace orvane::pdf {

// One piece of a printed page: it knows how tall it is at a given width, how wide it would like to be, and
// paints itself into a rectangle. Units are points. Every text is plain text: nothing in it is read as
// markup.
class Element
{
public:
    virtual ~Element() = default;
    virtual double height(double width) const = 0;
    virtual double naturalWidth() const = 0;
    // The narrowest width that splits no word: the widest word of a text (a currency sign stays with its
    // amount), the whole of anything else.
    virtual double minWidth() const { return naturalWidth(); }
    virtual void paint(QPainter &painter, const QRectF &rect) const = 0;
    // Lets go of what measuring kept for painting (shaped text); painting then does that work again. A
    // long table calls it on rows it has measured, so that it holds numbers, not glyphs.
    virtual void release() const { }
};
using ElementPtr = std::shared_ptr<const Element>;

// The device every element measures text on: 72 dots per inch, so that a point is a dot.
QPaintDevice *measureDevice();

// A run of text in one look; several runs make one paragraph.
struct Span
{
    QString text;
    PdfTextStyle style;
};

// A paragraph of runs, wrapped at word boundaries (anywhere when a word is longer than the width). Line
// breaks in the text are kept; `align` places the lines.
ElementPtr text(QList<Span> spans, Qt::Alignment align = Qt::AlignLeft);
ElementPtr text(const QString &text, const PdfTextStyle &style, Qt::Alignment align = Qt::AlignLeft);
// Blank space `height` points tall and `width` wide.
ElementPtr space(double height, double width = 0);
// A horizontal line across the width, `thickness` tall; dashed draws 3 pt and leaves 3 pt out.
ElementPtr rule(double thickness, const QColor &color, bool dashed = false);
// The picture fitted inside `maxHeight` (and `maxWidth` when given) keeping its proportions, centred in its
// rectangle; null when the bytes are no picture.
ElementPtr picture(const QByteArray &bytes, double maxHeight, std::optional<double> maxWidth = std::nullopt);
ElementPtr picture(const QImage &image, double maxHeight, std::optional<double> maxWidth = std::nullopt);
// A QR code of the text (error correction L) drawn as vector squares in a `size` square, centred.
ElementPtr qrCode(const QByteArray &text, double size, const QColor &color = Qt::black);

// Children stacked top to bottom. `cross` places a child across the width: stretched (the default), or at
// its natural width to the left, centre or right.
enum class Cross { stretch, left, centre, right };
ElementPtr column(std::vector<ElementPtr> children, Cross cross = Cross::stretch);

// How a child of a row takes its width.
struct RowChild
{
    enum class Size { natural, fixed, flex };
    ElementPtr element;
    Size size = Size::natural;
    double value = 0; // the width for fixed, the weight for flex
};
RowChild natural(ElementPtr element);
RowChild fixed(ElementPtr element, double width);
RowChild flex(ElementPtr element, double weight = 1);
enum class RowAlign { top, centre, bottom };
// Children side by side: natural and fixed widths first, flexible children share what is left.
ElementPtr row(std::vector<RowChild> children, RowAlign align = RowAlign::top);
// Items placed left to right at their natural widths with `gap` between neighbours, wrapping onto a new
// line (`lineGap` below the last) when the next one would not fit. No items: no height.
ElementPtr wrap(std::vector<ElementPtr> items, double gap, double lineGap = 0);
// A row with `left` at the left end and `right` at the right end.
ElementPtr spread(ElementPtr left, ElementPtr right, double gap = 6);

// A child inside padding, on a fill, within a border.
struct BoxLook
{
    QMarginsF padding;
    std::optional<QColor> fill;
    std::optional<QPen> border;
};
ElementPtr box(ElementPtr child, BoxLook look);

} // namespace orvane::pdf

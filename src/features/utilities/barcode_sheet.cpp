/*
 * Lays out barcode labels on a fixed grid and draws them either into a PDF or with a QPainter.
 * Both ways go through SheetLabels, which has drawLabel() measure and place each product's texts
 * and bars once, and through barcodeLabelPlace(), which gives each label its page and box, so the
 * two agree on the layout. Positions are in points from the top left until the drawing step turns
 * them into PDF coordinates or device units. renderBarcodeSheet() builds the PDF on a worker
 * thread and bundles it with a painter for the same pages.
 */
#include "features/utilities/barcode_sheet.h"

#include <QCoroFuture>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <hpdf.h>
#include <zint.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 24;
constexpr double kGap = 8;
constexpr double kLabelWidth = 176;
constexpr double kLabelHeight = 84;
constexpr double kPadding = 8;
// One gap is added to the usable length because the last label needs none after it. Across,
// (595.28 - 48 + 8) / 184 is 3.02, so 3 labels; down, (841.89 - 48 + 8) / 92 is 8.7, so 8. That
// makes 24 to a page.
constexpr int kAcross = int((kPageWidth - 2 * kMargin + kGap) / (kLabelWidth + kGap));
constexpr int kDown = int((kPageHeight - 2 * kMargin + kGap) / (kLabelHeight + kGap));
constexpr double kNameSize = 9;
constexpr double kCodeTextSize = 8;
constexpr double kPriceSize = 9;
constexpr double kLineFactor = 1.2; // a line's height for a font size
constexpr double kNameGap = 4;
constexpr double kMaxModule = 1.5; // points per narrowest bar, so short codes do not stretch across

// The characters of the WinAnsi bytes 0x80 to 0x9f that are not the same as in Latin-1.
struct WinAnsiPair
{
    char32_t code;
    unsigned char byte;
};
constexpr WinAnsiPair kWinAnsiUpper[] = {
    {0x20ac, 0x80}, {0x201a, 0x82}, {0x0192, 0x83}, {0x201e, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02c6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8a}, {0x2039, 0x8b}, {0x0152, 0x8c},
    {0x017d, 0x8e}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201c, 0x93}, {0x201d, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02dc, 0x98}, {0x2122, 0x99}, {0x0161, 0x9a}, {0x203a, 0x9b},
    {0x0153, 0x9c}, {0x017e, 0x9e}, {0x0178, 0x9f}};

// The byte a base font's WinAnsi encoding uses for `c`, or '?' when it has none.
char winAnsi(char32_t c)
{
    // In these two ranges the byte equals the code point. Control characters and the codes 0x7f to
    // 0x9f end up as '?'.
    if ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff))
        return char(c);
    for (const WinAnsiPair &p : kWinAnsiUpper) {
        if (p.code == c)
            return char(p.byte);
    }
    return '?';
}

// WinAnsi bytes back as text.
QString fromWinAnsi(const std::string &bytes)
{
    QString out;
    for (char b : bytes) {
        // Through unsigned char first, since a plain char may be negative from 0x80 up and would
        // then match no entry of the table.
        char32_t c = static_cast<unsigned char>(b);
        for (const WinAnsiPair &p : kWinAnsiUpper) {
            if (p.byte == c)
                c = p.code;
        }
        out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

std::string toWinAnsi(const QString &text)
{
    std::string out;
    for (char32_t c : text.toUcs4())
        out.push_back(winAnsi(c));
    return out;
}

struct PdfError
{
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = HPDF_OK;
};

// Keeps the first error only, as later ones tend to follow from it. It returns normally, so the
// library call that failed returns too, and the code drawing the sheet has to look at the stored
// error itself.
void onPdfError(HPDF_STATUS error, HPDF_STATUS detail, void *data)
{
    auto *sink = static_cast<PdfError *>(data);
    if (sink->error == HPDF_OK) {
        sink->error = error;
        sink->detail = detail;
    }
}

struct DocFree
{
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
struct SymbolFree
{
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

double textWidth(HPDF_Font font, double size, const std::string &text)
{
    // The library gives widths in thousandths of the font size: a text of width 5000 at size 9
    // takes 45 points.
    HPDF_TextWidth w =
        HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE *>(text.data()), HPDF_UINT(text.size()));
    return double(w.width) * size / 1000.0;
}

// `text` cut so that it fits `width`, ending in an ellipsis when it was cut.
std::string fitLine(HPDF_Font font, double size, std::string text, double width)
{
    if (textWidth(font, size, text) <= width)
        return text;
    const std::string ellipsis(1, char(0x85));
    // One byte is one character here, so dropping the last byte cannot split a character. The
    // ellipsis is measured along with the text, and if nothing else fits it is left alone.
    while (!text.empty() && textWidth(font, size, text + ellipsis) > width)
        text.pop_back();
    return text + ellipsis;
}

// The Code 128 bars of `code` filling at most `box` (points, from the page's top left), centred across; none
// when the code holds characters the symbology cannot carry.
std::optional<QList<QRectF>> codeBars(const QString &code, const QRectF &box)
{
    std::unique_ptr<zint_symbol, SymbolFree> symbol(ZBarcode_Create());
    if (!symbol)
        return std::nullopt;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    // No text from the symbol: drawLabel() writes the code under the bars itself, in the sheet's
    // font.
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray utf8 = code.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    // Statuses below ZINT_ERROR are warnings, and the symbol is still usable. The size checks
    // guard the divisions below.
    if (status >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0)
        return std::nullopt;
    const zint_vector *vector = symbol->vector;
    // The symbol's width counts its modules without the ten-module quiet zone on each side.
    const double moduleUnits = vector->width / double(std::max(1, symbol->width + 20));
    // The smaller scale wins, fitting the box or keeping the narrowest bar at 1.5 points. For a
    // symbol of 68 modules at 2 units each, the vector is 176 units wide with its quiet zones; in
    // a box of 160 points the scales are 0.91 and 0.75, so it takes 132 points, with 14 left free
    // on each side.
    const double scaleX = std::min(box.width() / vector->width, kMaxModule / moduleUnits);
    const double scaleY = box.height() / vector->height;
    const double offset = box.left() + (box.width() - vector->width * scaleX) / 2;
    QList<QRectF> bars;
    for (const zint_vector_rect *r = vector->rectangles; r; r = r->next) {
        bars.append(
            QRectF(offset + r->x * scaleX, box.top() + r->y * scaleY, r->width * scaleX, r->height * scaleY));
    }
    return bars;
}

// The two base fonts and their widths, for fitting and centring the label texts the same way in the PDF
// and on a printer.
class SheetFonts
{
public:
    // Opens a document even when only widths are wanted, because the fonts belong to it. Throws
    // when the document or a font cannot be had.
    SheetFonts()
        : m_doc(HPDF_New(&onPdfError, &m_error))
    {
        if (!m_doc)
            throw std::runtime_error("Could not start the label sheet");
        HPDF_SetCompressionMode(m_doc.get(), HPDF_COMP_ALL);
        regular = HPDF_GetFont(m_doc.get(), "Helvetica", "WinAnsiEncoding");
        bold = HPDF_GetFont(m_doc.get(), "Helvetica-Bold", "WinAnsiEncoding");
        if (!regular || !bold)
            throw std::runtime_error("Could not start the label sheet");
    }

    HPDF_Doc doc() const { return m_doc.get(); }
    const PdfError &error() const { return m_error; }

    HPDF_Font regular = nullptr;
    HPDF_Font bold = nullptr;

private:
    // Declared before m_doc so that it exists when HPDF_New receives its address and outlives the
    // document. For the same reason the object must not be moved.
    PdfError m_error;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocFree> m_doc;
};

// One label's content, in points from the page's top left; texts in WinAnsi bytes, fitted to the label.
struct LabelDrawing
{
    struct Line
    {
        std::string text;
        bool bold = false;
        double size = 0;
        double centreX = 0;
        double baseline = 0;
    };
    QRectF border;
    QList<Line> lines;
    QList<QRectF> bars;
};

// Places the name from the top down and the price and code from the bottom up; the bars get what
// is left between. For a label at the origin the name's baseline is at 17 and the bars start at
// 22.8. They end at 55.6 with a price and at 66.4 without one, so leaving out the price gives
// taller bars.
LabelDrawing drawLabel(const SheetFonts &fonts, const Item &item, const QRectF &box, bool showPrice)
{
    LabelDrawing out;
    out.border = box;
    const double innerWidth = kLabelWidth - 2 * kPadding;
    const double centreX = box.left() + kLabelWidth / 2;
    double top = box.top() + kPadding;
    const double floor = box.bottom() - kPadding;

    out.lines.append({fitLine(fonts.bold, kNameSize, toWinAnsi(item.name), innerWidth), true, kNameSize,
                      centreX, top + kNameSize});
    top += kNameSize * kLineFactor + kNameGap;

    double priceRoom = 0;
    if (showPrice) {
        priceRoom = kPriceSize * kLineFactor;
        out.lines.append({"Rs. " + QString::number(item.salePrice, 'f', 2).toStdString(), false, kPriceSize,
                          centreX, floor - kPriceSize * 0.25});
    }
    const double barsBottom = floor - priceRoom - kCodeTextSize * kLineFactor;
    const QString code = item.itemCode.value_or(QString());
    out.lines.append({fitLine(fonts.regular, kCodeTextSize, toWinAnsi(code), innerWidth), false,
                      kCodeTextSize, centreX, barsBottom + kCodeTextSize});
    const std::optional<QList<QRectF>> bars =
        codeBars(code, QRectF(box.left() + kPadding, top, innerWidth, barsBottom - top));
    // A code that Code 128 cannot carry still gets its label, with a note where the bars would be.
    if (bars)
        out.bars = *bars;
    else
        out.lines.append(
            {"(no barcode for this code)", false, kCodeTextSize, centreX, (top + barsBottom) / 2});
    return out;
}

// The labels of a sheet: each entry's label drawn once, in the label's own points (from its top left), and
// for every label in order the entry it shows.
struct SheetLabels
{
    SheetLabels(const SheetFonts &fonts, const QList<BarcodeEntry> &entries, bool showPrice)
    {
        const QRectF box(0, 0, kLabelWidth, kLabelHeight);
        for (const BarcodeEntry &entry : entries) {
            // Skipped entries get no drawing, so the index stored in `order` is the position in
            // `drawings`, not in `entries`. Counts of 2, 0 and 3 give two drawings and the order
            // 0, 0, 1, 1, 1.
            if (entry.count <= 0)
                continue;
            drawings.append(drawLabel(fonts, entry.item, box, showPrice));
            order.append(QList<int>(entry.count, int(drawings.size()) - 1));
        }
    }

    QList<LabelDrawing> drawings;
    QList<int> order;
};

constexpr int kPerPage = kAcross * kDown;

} // namespace

// Fills each row from the left, then the next row down, then the next page. Index 28 is the fifth
// label of page 1, counted from 0: column 1, row 1, with its top left corner at 208, 116.
BarcodeLabelPlace barcodeLabelPlace(int index)
{
    const int perPage = kAcross * kDown;
    const int onPage = index % perPage;
    const int column = onPage % kAcross;
    const int row = onPage / kAcross;
    return {index / perPage,
            QRectF(kMargin + column * (kLabelWidth + kGap), kMargin + row * (kLabelHeight + kGap),
                   kLabelWidth, kLabelHeight)};
}

// Returns the finished PDF, or throws if the library reported an error at any step up to saving.
// `progress`, if given, is called on the calling thread, after each full page and at the end.
QByteArray buildBarcodeSheet(const QList<BarcodeEntry> &entries, bool showPrice,
                             const BarcodeProgress &progress)
{
    SheetFonts fonts;
    HPDF_Doc doc = fonts.doc();
    HPDF_SetInfoAttr(doc, HPDF_INFO_TITLE, "Barcode labels");
    const SheetLabels labels(fonts, entries, showPrice);
    const int total = int(labels.order.size());
    const PdfError &error = fonts.error();

    HPDF_Page page = nullptr;
    int pageIndex = -1;
    const auto newPage = [&] {
        // Starting a page means the one before is full. With 60 labels this reports 24 and then
        // 48, and the call after the loop reports 60.
        if (progress && pageIndex >= 0)
            progress(std::min(total, (pageIndex + 1) * kPerPage), total);
        page = HPDF_AddPage(doc);
        HPDF_Page_SetWidth(page, HPDF_REAL(kPageWidth));
        HPDF_Page_SetHeight(page, HPDF_REAL(kPageHeight));
        ++pageIndex;
    };
    // A sheet without labels still gets one blank page, as barcodeSheetPageCount() counts it.
    if (total == 0)
        newPage();
    // Each label is drawn in its own points, PDF y running up from its bottom edge, and moved into place:
    // the labels of one product are the same bytes, which the compression all but removes.
    const auto y = [](double fromTop) {
        return HPDF_REAL(kLabelHeight - fromTop);
    };
    for (int i = 0; i < total && error.error == HPDF_OK; ++i) {
        const BarcodeLabelPlace place = barcodeLabelPlace(i);
        while (place.page > pageIndex)
            newPage();
        const LabelDrawing &label = labels.drawings.at(labels.order.at(i));
        // Saved and restored around each label because Concat adds to the current transform;
        // without this every label would be shifted by all those before it.
        HPDF_Page_GSave(page);
        HPDF_Page_Concat(page, 1, 0, 0, 1, HPDF_REAL(place.box.left()),
                         HPDF_REAL(kPageHeight - place.box.bottom()));
        HPDF_Page_SetLineWidth(page, 0.5);
        HPDF_Page_SetRGBStroke(page, 189 / 255.0f, 189 / 255.0f, 189 / 255.0f);
        HPDF_Page_Rectangle(page, HPDF_REAL(label.border.left()), y(label.border.bottom()),
                            HPDF_REAL(label.border.width()), HPDF_REAL(label.border.height()));
        HPDF_Page_Stroke(page);
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        for (const LabelDrawing::Line &line : label.lines) {
            const HPDF_Font font = line.bold ? fonts.bold : fonts.regular;
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(line.size));
            HPDF_Page_TextOut(page, HPDF_REAL(line.centreX - textWidth(font, line.size, line.text) / 2),
                              y(line.baseline), line.text.c_str());
            HPDF_Page_EndText(page);
        }
        // The bars are collected into one path and filled with a single call. An empty path is not
        // filled.
        for (const QRectF &bar : label.bars) {
            HPDF_Page_Rectangle(page, HPDF_REAL(bar.left()), y(bar.bottom()), HPDF_REAL(bar.width()),
                                HPDF_REAL(bar.height()));
        }
        if (!label.bars.isEmpty())
            HPDF_Page_Fill(page);
        HPDF_Page_GRestore(page);
    }
    if (progress)
        progress(total, total);
    // Saving can raise an error too, so the check comes after it.
    if (error.error == HPDF_OK)
        HPDF_SaveToStream(doc);
    if (error.error != HPDF_OK)
        throw std::runtime_error("Could not make the label sheet (error " + std::to_string(error.error)
                                 + ")");
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(doc)), Qt::Uninitialized);
    // Goes in as the room available and comes back as the number of bytes read, to which the array
    // is then cut.
    HPDF_UINT32 size = HPDF_UINT32(bytes.size());
    HPDF_ResetStream(doc);
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size);
    bytes.truncate(size);
    return bytes;
}

// Rounds up to whole pages: 24 labels take one page and 25 take two. Negative counts add nothing,
// in line with SheetLabels skipping them.
int barcodeSheetPageCount(const QList<BarcodeEntry> &entries)
{
    int labels = 0;
    for (const BarcodeEntry &entry : entries)
        labels += std::max(0, entry.count);
    return std::max(1, (labels + kPerPage - 1) / kPerPage);
}

// Paints one page, numbered from 0, with the painter's origin taken as the page's top left corner.
// The labels are laid out afresh on each call, and a page past the end draws nothing.
void paintBarcodeSheetPage(QPainter &painter, const QList<BarcodeEntry> &entries, bool showPrice, int page)
{
    const SheetFonts fonts;
    const SheetLabels labels(fonts, entries, showPrice);
    QPaintDevice *device = painter.device();
    // The vertical resolution serves both directions. At 600 dots per inch a point is 8.33 units,
    // so a label is about 1467 units wide.
    const double unit = device->logicalDpiY() / 72.0; // device units per point
    const auto scaled = [unit](const QRectF &r) {
        return QRectF(r.left() * unit, r.top() * unit, r.width() * unit, r.height() * unit);
    };
    // The base fonts' look-alikes: the PDF's widths placed the texts, and these keep them centred.
    QFont regular(u"Helvetica"_s);
    regular.setStyleHint(QFont::Helvetica);
    QFont bold = regular;
    bold.setBold(true);

    painter.save();
    // Keeps the edges of the bars hard instead of blending them into grey.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = page * kPerPage; i < std::min(int(labels.order.size()), (page + 1) * kPerPage); ++i) {
        const LabelDrawing &label = labels.drawings.at(labels.order.at(i));
        const QPointF at = barcodeLabelPlace(i).box.topLeft();
        painter.save();
        painter.translate(at.x() * unit, at.y() * unit);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(189, 189, 189), 0.5 * unit));
        painter.drawRect(scaled(label.border));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (const QRectF &bar : label.bars)
            painter.drawRect(scaled(bar));
        painter.setPen(Qt::black);
        for (const LabelDrawing::Line &line : label.lines) {
            QFont font = line.bold ? bold : regular;
            font.setPointSizeF(line.size);
            painter.setFont(font);
            // A look-alike wider than the base font is cut again to the label's width.
            const QFontMetricsF metrics(font, device);
            const QString shown = metrics.elidedText(fromWinAnsi(line.text), Qt::ElideRight,
                                                     (kLabelWidth - 2 * kPadding) * unit);
            // Centred by the width of the font really used, measured for this device, rather than
            // by the PDF's width.
            const double width = metrics.horizontalAdvance(shown);
            painter.drawText(QPointF(line.centreX * unit - width / 2, line.baseline * unit), shown);
        }
        painter.restore();
    }
    painter.restore();
}

// The parameters are taken by value because the coroutine is suspended while the sheet is built,
// and references could be gone by the time it resumes.
QCoro::Task<RenderedPdf> renderBarcodeSheet(QList<BarcodeEntry> entries, bool showPrice,
                                            BarcodeProgress progress)
{
    struct Built
    {
        QByteArray bytes;
        std::optional<std::string> problem;
    };
    // The worker has its own copy of the entries, and `progress` is called on its thread. An
    // exception is carried back as text and thrown again after the wait, so the caller gets the
    // message of the original error.
    QFuture<Built> building = QtConcurrent::run([entries, showPrice, progress = std::move(progress)] {
        try {
            return Built {buildBarcodeSheet(entries, showPrice, progress), std::nullopt};
        } catch (const std::exception &e) {
            return Built {{}, std::string(e.what())};
        }
    });
    Built built = co_await building;
    if (built.problem)
        throw std::runtime_error(*built.problem);
    QByteArray bytes = std::move(built.bytes);
    auto pages = std::make_shared<PdfPagePainter>();
    // Counted before the entries are moved into the paint function, which would leave none to
    // count.
    pages->pageCount = barcodeSheetPageCount(entries);
    pages->paint = [entries = std::move(entries), showPrice](QPainter &painter, int page) {
        paintBarcodeSheetPage(painter, entries, showPrice, page);
    };
    co_return RenderedPdf {u"barcode-labels.pdf"_s, std::move(bytes), std::move(pages)};
}

} // namespace orvane

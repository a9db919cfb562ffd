#include "features/utilities/barcode_sheet.h"

#include <hpdf.h>
#include <zint.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvane {

namespace {

constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 24;
constexpr double kGap = 8;
constexpr double kLabelWidth = 176;
constexpr double kLabelHeight = 84;
constexpr double kPadding = 8;
constexpr int kAcross = int((kPageWidth - 2 * kMargin + kGap) / (kLabelWidth + kGap));
constexpr int kDown = int((kPageHeight - 2 * kMargin + kGap) / (kLabelHeight + kGap));
constexpr double kNameSize = 9;
constexpr double kCodeTextSize = 8;
constexpr double kPriceSize = 9;
constexpr double kLineFactor = 1.2; // a line's height for a font size
constexpr double kNameGap = 4;
constexpr double kMaxModule = 1.5; // points per narrowest bar, so short codes do not stretch across

// The byte a base font's WinAnsi encoding uses for `c`, or '?' when it has none.
char winAnsi(char32_t c)
{
    if ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff))
        return char(c);
    struct Pair
    {
        char32_t code;
        unsigned char byte;
    };
    static constexpr Pair kUpper[] = {
        {0x20ac, 0x80}, {0x201a, 0x82}, {0x0192, 0x83}, {0x201e, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02c6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8a}, {0x2039, 0x8b}, {0x0152, 0x8c},
        {0x017d, 0x8e}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201c, 0x93}, {0x201d, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02dc, 0x98}, {0x2122, 0x99}, {0x0161, 0x9a}, {0x203a, 0x9b},
        {0x0153, 0x9c}, {0x017e, 0x9e}, {0x0178, 0x9f}};
    for (const Pair &p : kUpper) {
        if (p.code == c)
            return char(p.byte);
    }
    return '?';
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
    while (!text.empty() && textWidth(font, size, text + ellipsis) > width)
        text.pop_back();
    return text + ellipsis;
}

// Draws `text` centred on `centreX` with its baseline at `baseline` (points from the page's bottom).
void centred(HPDF_Page page, HPDF_Font font, double size, const std::string &text, double centreX,
             double baseline)
{
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(size));
    HPDF_Page_TextOut(page, HPDF_REAL(centreX - textWidth(font, size, text) / 2), HPDF_REAL(baseline),
                      text.c_str());
    HPDF_Page_EndText(page);
}

// The Code 128 bars of `code` filling at most `box` (PDF coordinates, origin bottom left), centred across;
// false when the code holds characters the symbology cannot carry.
bool drawBars(HPDF_Page page, const QString &code, double left, double bottom, double width, double height)
{
    std::unique_ptr<zint_symbol, SymbolFree> symbol(ZBarcode_Create());
    if (!symbol)
        return false;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray utf8 = code.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    if (status >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0)
        return false;
    const zint_vector *vector = symbol->vector;
    // The symbol's width counts its modules without the ten-module quiet zone on each side.
    const double moduleUnits = vector->width / double(std::max(1, symbol->width + 20));
    const double scaleX = std::min(width / vector->width, kMaxModule / moduleUnits);
    const double scaleY = height / vector->height;
    const double offset = left + (width - vector->width * scaleX) / 2;
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    for (const zint_vector_rect *r = vector->rectangles; r; r = r->next) {
        HPDF_Page_Rectangle(page, HPDF_REAL(offset + r->x * scaleX),
                            HPDF_REAL(bottom + height - (r->y + r->height) * scaleY),
                            HPDF_REAL(r->width * scaleX), HPDF_REAL(r->height * scaleY));
    }
    HPDF_Page_Fill(page);
    return true;
}

} // namespace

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

QByteArray buildBarcodeSheet(const QList<BarcodeEntry> &entries, bool showPrice)
{
    PdfError error;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocFree> doc(HPDF_New(&onPdfError, &error));
    if (!doc)
        throw std::runtime_error("Could not start the label sheet");
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    HPDF_SetInfoAttr(doc.get(), HPDF_INFO_TITLE, "Barcode labels");
    HPDF_Font regular = HPDF_GetFont(doc.get(), "Helvetica", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(doc.get(), "Helvetica-Bold", "WinAnsiEncoding");

    QList<const Item *> labels;
    for (const BarcodeEntry &entry : entries) {
        for (int i = 0; i < entry.count; ++i)
            labels.append(&entry.item);
    }

    HPDF_Page page = nullptr;
    int pageIndex = -1;
    const auto newPage = [&] {
        page = HPDF_AddPage(doc.get());
        HPDF_Page_SetWidth(page, HPDF_REAL(kPageWidth));
        HPDF_Page_SetHeight(page, HPDF_REAL(kPageHeight));
        ++pageIndex;
    };
    if (labels.isEmpty())
        newPage();
    for (int i = 0; i < labels.size() && error.error == HPDF_OK; ++i) {
        const Item &item = *labels.at(i);
        const BarcodeLabelPlace place = barcodeLabelPlace(i);
        while (place.page > pageIndex)
            newPage();
        const double left = place.box.left();
        const double bottom = kPageHeight - place.box.bottom();
        HPDF_Page_SetLineWidth(page, 0.5);
        HPDF_Page_SetRGBStroke(page, 189 / 255.0f, 189 / 255.0f, 189 / 255.0f);
        HPDF_Page_Rectangle(page, HPDF_REAL(left), HPDF_REAL(bottom), HPDF_REAL(kLabelWidth),
                            HPDF_REAL(kLabelHeight));
        HPDF_Page_Stroke(page);

        const double innerWidth = kLabelWidth - 2 * kPadding;
        const double centreX = left + kLabelWidth / 2;
        double top = kPageHeight - place.box.top() - kPadding; // PDF y of the content's top
        const double floor = bottom + kPadding;

        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        const std::string name = fitLine(bold, kNameSize, toWinAnsi(item.name), innerWidth);
        centred(page, bold, kNameSize, name, centreX, top - kNameSize);
        top -= kNameSize * kLineFactor + kNameGap;

        double priceRoom = 0;
        if (showPrice) {
            priceRoom = kPriceSize * kLineFactor;
            const std::string price = "Rs. " + QString::number(item.salePrice, 'f', 2).toStdString();
            centred(page, regular, kPriceSize, price, centreX, floor + kPriceSize * 0.25);
        }
        const double textRoom = kCodeTextSize * kLineFactor;
        const double barsBottom = floor + priceRoom + textRoom;
        const QString code = item.itemCode.value_or(QString());
        const bool drawn = drawBars(page, code, left + kPadding, barsBottom, innerWidth, top - barsBottom);
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        centred(page, regular, kCodeTextSize, fitLine(regular, kCodeTextSize, toWinAnsi(code), innerWidth),
                centreX, barsBottom - kCodeTextSize);
        if (!drawn) {
            centred(page, regular, kCodeTextSize, "(no barcode for this code)", centreX,
                    barsBottom + (top - barsBottom) / 2);
        }
    }
    if (error.error == HPDF_OK)
        HPDF_SaveToStream(doc.get());
    if (error.error != HPDF_OK)
        throw std::runtime_error("Could not make the label sheet (error " + std::to_string(error.error)
                                 + ")");
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(doc.get())), Qt::Uninitialized);
    HPDF_UINT32 size = HPDF_UINT32(bytes.size());
    HPDF_ResetStream(doc.get());
    HPDF_ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size);
    bytes.truncate(size);
    return bytes;
}

} // namespace orvane

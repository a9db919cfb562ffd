/*
 * Collects the choices for one printout and turns the firm's stored theme colour into a usable
 * one. Colour text that cannot be read gives the default accent instead of an error, so of()
 * always sets an accent.
 */
#include "features/printing/pdf/print_options.h"

#include "data/models/firm.h"
#include "shared/pdf/pdf_fonts.h"

namespace orvane {

PrintOptions PrintOptions::of(const Firm &firm, std::optional<QString> currencySymbol,
                              QMap<QString, QByteArray> itemPictures, std::optional<QByteArray> logo,
                              QList<std::pair<QString, QString>> partyExtras,
                              std::optional<QByteArray> signature, std::optional<QString> style)
{
    PrintOptions o;
    // A given style wins even when its text is empty; only an absent one falls back to the firm's
    // theme.
    o.style = style ? std::move(style) : std::optional<QString>(firm.settings.invoiceTheme);
    o.accent = hexColor(firm.settings.themeColor);
    o.logo = std::move(logo);
    o.signature = std::move(signature);
    o.itemPictures = std::move(itemPictures);
    o.partyExtras = std::move(partyExtras);
    o.currencySymbol = std::move(currencySymbol);
    return o;
}

QColor defaultAccent()
{
    return QColor(30, 94, 255);
}

QColor hexColor(const QString &text)
{
    // Only "#" and six digits: the number parsers would also take a sign or a "0x" prefix.
    if (text.size() != 7 || text.count(QLatin1Char('#')) != 1)
        return defaultAccent();
    const QString digits = QString(text).remove(QLatin1Char('#'));
    unsigned value = 0;
    for (QChar c : digits) {
        const char16_t u = c.toLower().unicode();
        unsigned d = 0;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else
            return defaultAccent();
        // Each digit shifts the earlier ones up by four bits, so "1E" becomes 1 * 16 + 14 = 30.
        // Six digits fill 24 bits, which are split below into red, green and blue.
        value = value * 16 + d;
    }
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

void pdfTheme()
{
    // Called only for its effect of loading the fonts; the returned family is not needed.
    PdfFonts::family();
}

} // namespace orvane

/*
 * Small shared pieces for the firm's printed documents: colours, text styles, formatted values,
 * the signature block and file names. The functions keep no state and work only from their
 * arguments and lookup tables, so they can be called in any order. Missing input mostly becomes an
 * empty text or a null element, which callers test or print as nothing.
 */
#include "features/printing/pdf/print_blocks.h"

#include "data/models/firm.h"
#include "data/models/gst.h"
#include "data/models/invoice_kind.h"
#include "data/repositories/safe_file_name.h"
#include "shared/format.h"

#include <cmath>

namespace orvane::print {

using namespace pdf;

QColor ink()
{
    return QColor(0x3A, 0x3F, 0x55);
}

QColor lightFill()
{
    return QColor(0xF1, 0xF4, 0xF9);
}

QColor ruleGrey()
{
    return QColor(0xBD, 0xBD, 0xBD);
}

QColor mutedGrey()
{
    return QColor(0x61, 0x61, 0x61);
}

// With no colour given the text is black, so callers can pass an optional colour straight through.
PdfTextStyle plain(double size, std::optional<QColor> color)
{
    return PdfTextStyle {size, false, color.value_or(Qt::black)};
}

PdfTextStyle bold(double size, std::optional<QColor> color)
{
    return PdfTextStyle {size, true, color.value_or(Qt::black)};
}

ElementPtr labelled(const QString &label, const QString &value, double size)
{
    return text({{label + QStringLiteral(": "), plain(size)}, {value, bold(size)}});
}

QString dateText(const std::optional<QString> &isoDate)
{
    if (!isoDate || isoDate->isEmpty())
        return QString();
    return displayDateOr(*isoDate);
}

// Searches the list for an exact match of the code, so it has to be written just as the list holds
// it.
QString stateName(const QString &code)
{
    for (const GstState &state : gstStateCodes()) {
        if (state.code == code)
            return state.name;
    }
    return QString();
}

QString placeOfSupply(const QString &code)
{
    return code + QLatin1Char('-') + stateName(code);
}

QString wholeOrDecimal(double value)
{
    return numText(value);
}

ElementPtr image(const std::optional<QByteArray> &bytes, double height, std::optional<double> width)
{
    // A null element is the sign for no picture; callers must test it before building a layout
    // around it.
    if (!bytes)
        return nullptr;
    return picture(*bytes, height, width);
}

ElementPtr signature(const Firm &firm, const std::optional<QByteArray> &signatureBytes)
{
    ElementPtr sig = image(signatureBytes, 44);
    const QString label = firm.settings.signatureLabel.isEmpty() ? QStringLiteral("Authorized Signatory")
                                                                 : firm.settings.signatureLabel;
    // The space stands in for a missing picture and leaves room to sign by hand between the firm's
    // name and the label.
    return column({text(QStringLiteral("For ") + firm.name, plain(), Qt::AlignRight), sig ? sig : space(36),
                   text(label, plain(), Qt::AlignRight)},
                  Cross::right);
}

QString printedTerms(const Firm &firm, const InvoiceKind &kind)
{
    return kind.isPurchase ? QString() : firm.settings.invoiceTerms;
}

QString offeredFileName(const QString &stem, const QString &ending, const QString &fallbackStem)
{
    // A slash would make the name a path (safeFileName keeps only what follows the last one) and the other
    // reserved characters would vanish: each becomes an underscore, so "B/7:1" reads "B_7_1".
    QString flat = stem;
    for (QChar &c : flat) {
        if (QStringLiteral("<>:\"/\\|?*").contains(c))
            c = QLatin1Char('_');
    }
    // The ending is added after the replacement, to the fallback too, so either name keeps its
    // file type.
    return safeFileName(flat + ending, fallbackStem + ending);
}

} // namespace orvane::print

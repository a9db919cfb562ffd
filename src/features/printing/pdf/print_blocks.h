#pragma once

#include "shared/pdf/pdf_element.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>

namespace orvane {

struct Firm;
struct InvoiceKind;

// Pieces every printed document of the firm shares.
namespace print {

QColor ink(); // 3A3F55: lines of the classic style and of every table
QColor lightFill(); // F1F4F9
QColor ruleGrey(); // BDBDBD
QColor mutedGrey(); // 616161

// Plain text in the embedded faces.
PdfTextStyle plain(double size = 10, std::optional<QColor> color = std::nullopt);
PdfTextStyle bold(double size = 10, std::optional<QColor> color = std::nullopt);

// "Label: " in regular weight followed by the value in bold.
pdf::ElementPtr labelled(const QString &label, const QString &value, double size = 10);
// "dd/MM/yyyy" of a stored date; a date that does not read is printed as stored; none gives an empty text.
QString dateText(const std::optional<QString> &isoDate);
// The state's name for a GST state code, empty when the code is none of them.
QString stateName(const QString &code);
// The place of supply as every print shows it: the state code, "-" and the state's name ("29-Karnataka").
QString placeOfSupply(const QString &code);
// A whole number without decimals (12), any other in its shortest form (2.5).
QString wholeOrDecimal(double value);
// The picture fitted in `height` (and `width`), or none when the bytes are no picture.
pdf::ElementPtr image(const std::optional<QByteArray> &bytes, double height,
                      std::optional<double> width = std::nullopt);
// Right-aligned at the page's right edge: "For " and the firm's name, the signature picture 44 pt high (36 pt
// of space when there is none) and the firm's signature label.
pdf::ElementPtr signature(const Firm &firm, const std::optional<QByteArray> &signature);
// The firm's invoice terms as a document of `kind` prints them: the terms belong to the sale side, so a
// purchase bill, purchase order or debit note prints none.
QString printedTerms(const Firm &firm, const InvoiceKind &kind);
// The file name offered for a printout: the stem made safe for every desktop system, with its ending.
QString offeredFileName(const QString &stem, const QString &ending, const QString &fallbackStem);

} // namespace print
} // namespace orvane

/*
 * Lays an invoice out as a single narrow receipt page, from top to bottom in the order the rows
 * are added to one flow document. The roll width picks the type size, margins and logo size; small
 * local helpers then add centred lines, label and value rows and dashed rules. Header, item lines,
 * tax breakdown and total are printed for every kind of invoice, while the payment section is
 * limited to four kinds. Optional values that are missing or empty, and most amounts of zero, take
 * no row, so the page is no longer than its content needs.
 */
#include "features/printing/pdf/thermal_receipt_pdf.h"

#include "data/models/document.h"
#include "data/models/firm.h"
#include "data/models/invoice_kind.h"
#include "data/models/payment_modes.h"
#include "features/printing/pdf/print_blocks.h"
#include "features/printing/pdf/print_options.h"
#include "shared/format.h"
#include "shared/pdf/pdf_flow_document.h"

namespace orvane {

using namespace pdf;
using namespace print;

namespace {

// PDF lengths are in points, 72 to the inch, and an inch is 25.4 mm. A 58 mm roll is therefore
// about 164.4 points wide.
constexpr double kPointsPerMm = 72.0 / 25.4;

} // namespace

QByteArray buildThermalReceiptPdf(const Invoice &invoice, const Firm &firm,
                                  const std::optional<QByteArray> &logo)
{
    pdfTheme();
    const InvoiceKind &kind = InvoiceKind::of(invoice.type);
    // Rolls up to 58 mm get 7.5 point type and 3 mm margins, wider ones 9 point and 4 mm. On an 80
    // mm roll that leaves 72 mm, about 204 points, for text.
    const bool narrow = firm.settings.thermalWidth <= 58;
    const double base = narrow ? 7.5 : 9;
    const PdfTextStyle regular = plain(base);
    const PdfTextStyle strong = bold(base);
    const bool hasTax = invoice.totalTax() > 0;
    // A sale is headed "Tax Invoice" only when it carries tax and the firm has a GSTIN; any other
    // case keeps the kind's own title.
    const QString title = kind.type == QLatin1String("sale") && hasTax && firm.gstin && !firm.gstin->isEmpty()
        ? QStringLiteral("Tax Invoice")
        : kind.documentTitle;

    FlowDocument::Setup setup;
    const double margin = (narrow ? 3 : 4) * kPointsPerMm;
    // The height of 0 is a placeholder: fitHeightToContent below lets the content decide it.
    setup.pageSize = QSizeF(double(firm.settings.thermalWidth) * kPointsPerMm, 0);
    setup.margins = QMarginsF(margin, margin, margin, margin);
    setup.fitHeightToContent = true;
    setup.title = kind.label + QLatin1Char(' ') + invoice.number;
    FlowDocument doc(setup);

    const auto centred = [&](const QString &value, const PdfTextStyle &style) {
        doc.add(text(value, style, Qt::AlignHCenter));
    };
    const auto pair = [&](const QString &label, const QString &value, bool isStrong = false) {
        const PdfTextStyle &st = isStrong ? strong : regular;
        // The value takes its natural width and the label gets what remains after a gap of 6, so a
        // long label gives way before the amount does.
        doc.add(row({flex(text(label, st)), fixed(space(0), 6), natural(text(value, st))}));
    };
    const auto dashed = [&] {
        doc.add(column({space(3), rule(0.6, Qt::black, true), space(3)}));
    };
    const auto has = [](const std::optional<QString> &value) {
        // Absent and empty count as the same, which also makes it safe to dereference the optional
        // after a true result.
        return value && !value->isEmpty();
    };

    // A null element means there is no picture to draw, and the receipt then starts with the
    // firm's name.
    if (ElementPtr picture = image(logo, narrow ? 28 : 36))
        doc.add(column({picture}, Cross::centre));
    centred(firm.name, bold(base + 3));
    if (has(firm.address))
        centred(*firm.address, regular);
    if (has(firm.phone))
        centred(QStringLiteral("Ph: ") + *firm.phone, regular);
    if (has(firm.gstin))
        centred(QStringLiteral("GSTIN: ") + *firm.gstin, regular);
    dashed();
    centred(title, strong);
    // With a number, the number and date share one row; without one, the date needs a label of its
    // own.
    if (!invoice.number.isEmpty())
        pair(QStringLiteral("No: ") + invoice.number, dateText(invoice.invoiceDate));
    else
        pair(QStringLiteral("Date"), dateText(invoice.invoiceDate));
    pair(kind.partyLabel, invoice.partyName);
    // A registered buyer's tax invoice names where he is, his GSTIN and where it is supplied, as on A4.
    if (has(invoice.billingAddress))
        doc.add(text(*invoice.billingAddress, regular));
    if (has(invoice.phone))
        pair(QStringLiteral("Phone"), *invoice.phone);
    if (has(invoice.partyGstin)) {
        pair(QStringLiteral("GSTIN"), *invoice.partyGstin);
        // Nested under the GSTIN on purpose: a buyer without one gets no place of supply row, even
        // if the invoice has a state.
        if (has(invoice.stateOfSupply))
            pair(QStringLiteral("Place of supply"), placeOfSupply(*invoice.stateOfSupply));
    }
    dashed();
    pair(QStringLiteral("Item  (Qty x Rate)"), QStringLiteral("Amount"), true);
    dashed();
    double quantity = 0;
    for (const InvoiceLine &line : invoice.lines) {
        doc.add(text(line.name, regular));
        // Builds the second row of an item, indented by two blanks. Quantity 2, unit pcs, price
        // 50, discount 10 and GST 18 read like "2 pcs x 50  -10  GST 18%", with the line amount at
        // the right.
        QString detail = QStringLiteral("  ") + qty(line.quantity);
        if (has(line.unit))
            detail += QLatin1Char(' ') + *line.unit;
        detail += QStringLiteral(" x ") + wholeOrDecimal(line.price);
        if (line.discountAmount > 0)
            detail += QStringLiteral("  -") + wholeOrDecimal(line.discountAmount);
        if (line.gstRate > 0)
            detail += QStringLiteral("  GST ") + wholeOrDecimal(line.gstRate) + QLatin1Char('%');
        pair(detail, wholeOrDecimal(line.amount));
        // Quantities are summed whatever their unit, so 2 pcs and 3 kg add up to 5.
        quantity += line.quantity;
    }
    dashed();
    // "Items" counts lines and "Qty" adds their quantities: two lines of 3 and 4 print as 2 items
    // and a quantity of 7.
    pair(QStringLiteral("Items: ") + QString::number(invoice.lines.size()),
         QStringLiteral("Qty: ") + qty(quantity));
    // Follows the presence of tax, not the taxable amount, so an untaxed invoice shows no taxable
    // row.
    if (hasTax)
        pair(QStringLiteral("Taxable"), money(invoice.taxableAmount));
    if (invoice.discountAmount > 0)
        pair(QStringLiteral("Discount"), money(invoice.discountAmount));
    if (invoice.cgst > 0)
        pair(QStringLiteral("CGST"), money(invoice.cgst));
    if (invoice.sgst > 0)
        pair(QStringLiteral("SGST"), money(invoice.sgst));
    if (invoice.igst > 0)
        pair(QStringLiteral("IGST"), money(invoice.igst));
    if (invoice.cess > 0)
        pair(QStringLiteral("Cess"), money(invoice.cess));
    // Charges are printed without a test for zero, unlike the amounts around them.
    for (const InvoiceCharge &charge : invoice.charges)
        pair(charge.name, money(charge.amount));
    if (invoice.tcsAmount > 0)
        pair(QStringLiteral("TCS"), money(invoice.tcsAmount));
    // Compared with zero rather than tested for being positive, because rounding can go down: a
    // total brought from 100.40 to 100 has a round off of -0.40.
    if (invoice.roundOff != 0)
        pair(QStringLiteral("Round off"), numText(invoice.roundOff));
    doc.add(space(2));
    doc.add(
        spread(text(QStringLiteral("TOTAL"), bold(base + 2)), text(money(invoice.total), bold(base + 2))));

    // For any other kind the receipt goes from the total straight to the closing lines, without
    // paid, balance or loyalty rows.
    const bool payments = kind.type == QLatin1String("sale") || kind.type == QLatin1String("purchase")
        || kind.type == QLatin1String("credit_note") || kind.type == QLatin1String("debit_note");
    if (payments) {
        // Up to one part, the invoice's received amount and payment label make a single row. From
        // two parts on, each part has its own row: 500 paid as 300 and 200 prints twice. A mode
        // without a known label prints as its raw value.
        if (invoice.payments.size() < 2) {
            if (invoice.received > 0)
                pair(kind.paidLabel + QStringLiteral(" (") + invoice.paymentLabel + QLatin1Char(')'),
                     money(invoice.received));
        } else {
            for (const PaymentPart &part : invoice.payments)
                pair(kind.paidLabel + QStringLiteral(" (") + paymentModeLabel(part.mode).value_or(part.mode)
                         + QLatin1Char(')'),
                     money(part.amount));
        }
        // Linked amounts are kept apart from what was received above, under the same paid label
        // with "later" added.
        if (invoice.linkedAmount > 0)
            pair(kind.paidLabel + QStringLiteral(" later"), money(invoice.linkedAmount));
        if (invoice.tdsAmount > 0)
            pair(QStringLiteral("TDS held back"), money(invoice.tdsAmount));
        if (invoice.loyaltyAmount > 0)
            pair(QStringLiteral("Points redeemed (") + QString::number(invoice.loyaltyRedeemed)
                     + QLatin1Char(')'),
                 money(invoice.loyaltyAmount));
        // Only an outstanding balance is shown, in bold; a settled or negative one adds no row.
        if (invoice.balance > 0)
            pair(QStringLiteral("Balance"), money(invoice.balance), true);
        if (invoice.loyaltyEarned > 0)
            centred(QStringLiteral("You earned ") + QString::number(invoice.loyaltyEarned)
                        + QStringLiteral(" points on this bill"),
                    plain(base - 1));
    }
    dashed();
    // The spacing belongs to the terms, so without them "Thank you!" follows the dashed rule
    // directly.
    if (const QString terms = print::printedTerms(firm, kind); !terms.isEmpty()) {
        centred(terms, plain(base - 1));
        doc.add(space(3));
    }
    centred(QStringLiteral("Thank you!"), strong);
    return doc.render();
}

} // namespace orvane

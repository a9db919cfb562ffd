/*
 * Lays out an invoice as the command bytes of a receipt, adding to one EscPos object from top to
 * bottom: firm heading, party, item lines, totals, payments, terms, QR code and closing. The call
 * order is the print order, so moving a statement moves its line on paper. Optional texts that are
 * absent or empty are left out. Nothing is sent from here; the finished bytes are returned to the
 * caller.
 */
#include "features/printing/thermal/receipt_bytes.h"

#include "data/models/document.h"
#include "data/models/firm.h"
#include "data/models/invoice_kind.h"
#include "data/models/payment_modes.h"
#include "features/printing/pdf/print_blocks.h"
#include "features/printing/thermal/esc_pos.h"
#include "shared/format.h"

#include <QUrl>

namespace orvane {

namespace {

bool has(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// For any other type the paid, TDS, points and balance lines are left out.
bool takesPayments(const QString &type)
{
    return type == QLatin1String("sale") || type == QLatin1String("purchase")
        || type == QLatin1String("credit_note") || type == QLatin1String("debit_note");
}

// UTF-8, every character but ASCII letters, digits and - _ . ! ~ * ' ( ) percent-encoded.
QString uriComponent(const QString &value)
{
    // Keeps the parts of the payment link apart: & becomes %26 and @ becomes %40, so a firm name
    // holding & cannot start a new parameter.
    return QString::fromLatin1(value.toUtf8().toPercentEncoding(QByteArrayLiteral("!~*'()")));
}

} // namespace

QByteArray buildReceiptBytes(const Invoice &invoice, const Firm &firm, const ReceiptOptions &options)
{
    const InvoiceKind &kind = InvoiceKind::of(invoice.type);
    // Characters per line follow the paper width setting: 58 or less gives 32, and anything wider,
    // such as 80, gives 48.
    EscPos p(options.codePage, firm.settings.thermalWidth > 58 ? 48 : 32);
    const bool hasTax = invoice.totalTax() > 0;
    // Three things together make it a tax invoice: a sale, tax above zero and the firm's own
    // GSTIN. Otherwise the kind's title is used.
    const QString title = kind.type == QLatin1String("sale") && hasTax && has(firm.gstin)
        ? QStringLiteral("Tax Invoice")
        : kind.documentTitle;

    if (options.logo)
        p.image(*options.logo);
    p.text(firm.name, true, true, true);
    if (has(firm.address))
        p.text(*firm.address, true);
    if (has(firm.phone))
        p.text(QStringLiteral("Ph: ") + *firm.phone, true);
    if (has(firm.gstin))
        p.text(QStringLiteral("GSTIN: ") + *firm.gstin, true);
    p.rule();
    p.text(title, true, true);
    // Without a number the left side reads "Date", so the date does not stand beside a bare "No:".
    p.pair(invoice.number.isEmpty() ? QStringLiteral("Date") : QStringLiteral("No: ") + invoice.number,
           displayDateOr(invoice.invoiceDate));
    p.pair(kind.partyLabel, invoice.partyName);
    // A registered buyer's tax invoice names where he is, his GSTIN and where it is supplied, as on A4.
    if (has(invoice.billingAddress))
        p.text(*invoice.billingAddress);
    if (has(invoice.phone))
        p.pair(QStringLiteral("Phone"), *invoice.phone);
    if (has(invoice.partyGstin)) {
        p.pair(QStringLiteral("GSTIN"), *invoice.partyGstin);
        if (has(invoice.stateOfSupply))
            p.pair(QStringLiteral("Place of supply"), print::placeOfSupply(*invoice.stateOfSupply));
    }
    p.rule();
    p.pair(QStringLiteral("Item (Qty x Rate)"), QStringLiteral("Amount"), true);
    p.rule();

    double quantity = 0;
    for (const InvoiceLine &line : invoice.lines) {
        p.text(line.name);
        QString detail = QStringLiteral("  ") + qty(line.quantity);
        if (has(line.unit))
            detail += QLatin1Char(' ') + *line.unit;
        detail += QStringLiteral(" x ") + numText(line.price);
        // Batch, discount and tax rate share the line with the quantity and are joined by single
        // spaces, so a missing one leaves no gap.
        QStringList extras;
        if (has(line.batchNo))
            extras << QStringLiteral("B:") + *line.batchNo;
        if (line.discountAmount > 0)
            extras << QStringLiteral("-") + numText(line.discountAmount);
        if (line.gstRate > 0)
            extras << QStringLiteral("GST ") + numText(line.gstRate) + QLatin1Char('%');
        if (!extras.isEmpty())
            detail += QStringLiteral("  ") + extras.join(QLatin1Char(' '));
        p.pair(detail, numText(line.amount));
        if (has(line.serialNos))
            p.text(QStringLiteral("  SN: ") + *line.serialNos);
        // Added up across units: 2 kg and 3 pieces count as a quantity of 5.
        quantity += line.quantity;
    }
    p.rule();
    p.pair(QStringLiteral("Items: ") + QString::number(invoice.lines.size()),
           QStringLiteral("Qty: ") + qty(quantity));
    if (hasTax)
        p.pair(QStringLiteral("Taxable"), money(invoice.taxableAmount));
    if (invoice.discountAmount > 0)
        p.pair(QStringLiteral("Discount"), money(invoice.discountAmount));
    const std::pair<const char *, double> taxes[] = {
        {"CGST", invoice.cgst}, {"SGST", invoice.sgst}, {"IGST", invoice.igst}, {"Cess", invoice.cess}};
    for (const auto &[name, amount] : taxes) {
        if (amount > 0)
            p.pair(QString::fromLatin1(name), money(amount));
    }
    for (const InvoiceCharge &charge : invoice.charges)
        p.pair(charge.name, money(charge.amount));
    if (invoice.tcsAmount > 0)
        p.pair(QStringLiteral("TCS"), money(invoice.tcsAmount));
    // Rounding can go down as well as up, so this tests for non-zero where discount and TCS test
    // for above zero.
    if (invoice.roundOff != 0)
        p.pair(QStringLiteral("Round off"), numText(invoice.roundOff));
    p.pair(QStringLiteral("TOTAL"), money(invoice.total), true, true);

    if (takesPayments(kind.type)) {
        // One payment or none prints the received total under the invoice's own payment label.
        // With 300 in cash and 200 by card there are two parts, so each gets its own line and the
        // received total is not printed.
        if (invoice.payments.size() < 2) {
            if (invoice.received > 0)
                p.pair(kind.paidLabel + QStringLiteral(" (") + invoice.paymentLabel + QLatin1Char(')'),
                       money(invoice.received));
        } else {
            // A mode without a known label prints as stored.
            for (const PaymentPart &part : invoice.payments)
                p.pair(kind.paidLabel + QStringLiteral(" (") + paymentModeLabel(part.mode).value_or(part.mode)
                           + QLatin1Char(')'),
                       money(part.amount));
        }
        if (invoice.linkedAmount > 0)
            p.pair(kind.paidLabel + QStringLiteral(" later"), money(invoice.linkedAmount));
        if (invoice.tdsAmount > 0)
            p.pair(QStringLiteral("TDS held back"), money(invoice.tdsAmount));
        if (invoice.loyaltyAmount > 0)
            p.pair(QStringLiteral("Points redeemed (") + QString::number(invoice.loyaltyRedeemed)
                       + QLatin1Char(')'),
                   money(invoice.loyaltyAmount));
        if (invoice.balance > 0)
            p.pair(QStringLiteral("Balance"), money(invoice.balance), true);
        if (invoice.loyaltyEarned > 0)
            p.text(QStringLiteral("You earned ") + QString::number(invoice.loyaltyEarned)
                       + QStringLiteral(" points on this bill"),
                   true);
    }
    p.rule();
    if (const QString terms = print::printedTerms(firm, kind); !terms.isEmpty())
        p.text(terms, true);

    if (options.qr) {
        const FirmSettings &settings = firm.settings;
        // The link asks for rupees, so an invoice with a currency code gets no payment code, nor
        // does one with nothing left to pay.
        if (kind.type == QLatin1String("sale") && settings.upiQrOnInvoice && !settings.upiId.isEmpty()
            && invoice.balance > 0 && !invoice.currencyCode) {
            // The amount has two decimals and no grouping, so a balance of 1250.5 goes in as
            // 1250.50.
            const QString link = QStringLiteral("upi://pay?pa=") + uriComponent(settings.upiId)
                + QStringLiteral("&pn=") + uriComponent(firm.name) + QStringLiteral("&am=")
                + QString::number(invoice.balance, 'f', 2) + QStringLiteral("&cu=INR&tn=")
                + uriComponent(QStringLiteral("Invoice ") + invoice.number);
            p.qr(link, 6);
            p.text(QStringLiteral("Scan to pay ") + money(invoice.balance), true);
        } else if (invoice.einvoiceStatus == QLatin1String("generated") && has(invoice.signedQr)) {
            // Reached only when no payment code was printed, so a receipt carries at most one of
            // the two QR codes.
            p.qr(*invoice.signedQr, 4);
            p.text(QStringLiteral("E-invoice QR"), true);
        }
    }
    p.text(QStringLiteral("Thank you!"), true, true);
    p.feed();
    p.cut();
    // The drawer command follows the cut, as the last one added to the receipt.
    if (options.openDrawer)
        p.drawer();
    return p.toBytes();
}

} // namespace orvane

/*
 * Builds the sample firm, invoice, payment and picture that the printing tests start from. Each
 * function returns a fresh value, so a test can change its copy without touching another test's.
 * The money fields are filled in by hand rather than worked out by the program, so a test that
 * changes one figure must also set those that depend on it.
 */
#include "printing_fixtures.h"

#include <QBuffer>
#include <QImage>

namespace orvane::test {

Firm printFirm()
{
    Firm f;
    f.id = QStringLiteral("firm-1");
    f.name = QStringLiteral("Asha Traders");
    f.phone = QStringLiteral("9876543210");
    f.email = QStringLiteral("asha@example.in");
    f.gstin = QStringLiteral("27ABCDE1234F1Z5");
    f.stateCode = QStringLiteral("27");
    f.address = QStringLiteral("12 MG Road, Pune");
    return f;
}

// Taxable value and amount both start as quantity times price, for example 1.5 x 40 = 60, with no
// discount or tax taken in.
InvoiceLine printLine(const QString &name, double quantity, double price)
{
    InvoiceLine line;
    line.name = name;
    line.quantity = quantity;
    line.unit = QStringLiteral("pcs");
    line.price = price;
    line.taxableValue = quantity * price;
    line.amount = quantity * price;
    return line;
}

Invoice printSale()
{
    Invoice inv;
    inv.id = QStringLiteral("inv-7");
    inv.type = QStringLiteral("sale");
    inv.number = QStringLiteral("INV-7");
    inv.invoiceDate = QStringLiteral("2026-04-03");
    inv.partyId = QStringLiteral("p-1");
    inv.partyName = QStringLiteral("Sharma Stores");
    inv.lines = {printLine(QStringLiteral("Green tea"), 2, 50)};
    inv.subtotal = 100;
    inv.taxableAmount = 100;
    inv.total = 100;
    inv.balance = 100;
    return inv;
}

// Works from each line's taxable value and overwrites its amount. printSale() has 100 taxable,
// which gives CGST 9, SGST 9 and a total of 118. Taxes of the other kind are left as they were, so
// call it once per invoice.
void addTax(Invoice &invoice, bool interState)
{
    double taxable = 0;
    for (InvoiceLine &line : invoice.lines) {
        line.hsnCode = QStringLiteral("0902");
        line.gstRate = 18;
        if (interState) {
            line.igst = line.taxableValue * 0.18;
        } else {
            line.cgst = line.taxableValue * 0.09;
            line.sgst = line.taxableValue * 0.09;
        }
        line.amount = line.taxableValue * 1.18;
        taxable += line.taxableValue;
    }
    invoice.interState = interState;
    invoice.taxableAmount = taxable;
    if (interState)
        invoice.igst = taxable * 0.18;
    else
        invoice.cgst = invoice.sgst = taxable * 0.09;
    invoice.total = taxable * 1.18;
    invoice.balance = invoice.total - invoice.received;
}

Payment printPayment()
{
    Payment p;
    p.id = QStringLiteral("pay-7");
    p.type = QStringLiteral("in");
    p.number = QStringLiteral("7");
    p.partyName = QStringLiteral("Sharma Stores");
    p.paymentDate = QStringLiteral("2026-04-05");
    p.amount = 1500;
    p.baseAmount = 1500;
    p.paymentMode = QStringLiteral("cash");
    p.paymentLabel = QStringLiteral("Cash");
    return p;
}

// The buffer writes straight into the returned array.
QByteArray pngOf(const QColor &color, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace orvane::test

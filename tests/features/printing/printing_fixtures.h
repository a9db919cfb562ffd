#pragma once

#include "data/models/document.h"
#include "data/models/firm.h"
#include "data/models/payment.h"

#include <QByteArray>
#include <QColor>
#include <QString>

namespace orvane::test {

// A small firm, a one-line rupee sale without tax and a payment received, each with safe defaults that a
// test changes where it shows its point.
Firm printFirm();
Invoice printSale();
InvoiceLine printLine(const QString &name, double quantity, double price);
// Puts 18% GST (9% + 9%) on every line and the document, with HSN codes.
void addTax(Invoice &invoice, bool interState = false);
Payment printPayment();
// A small PNG picture of one colour.
QByteArray pngOf(const QColor &color, int width = 40, int height = 20);

} // namespace orvane::test

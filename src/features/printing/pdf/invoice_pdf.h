#pragma once

#include <QByteArray>

namespace orvane {

struct Firm;
struct Invoice;
struct PrintOptions;

// One document of any kind as an A4 PDF in the options' style: title, firm, party and details boxes, the
// item table (its header row repeated on every further page), totals, amount in words or the currency
// note, tax summary, terms, the UPI and e-invoice codes and the signature. Figures print as stored.
// Throws std::runtime_error when the PDF cannot be made.
QByteArray buildInvoicePdf(const Invoice &invoice, const Firm &firm, const PrintOptions &options);

} // namespace orvane

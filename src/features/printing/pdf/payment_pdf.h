#pragma once

#include <QByteArray>

namespace orvane {

struct Firm;
struct Payment;
struct PrintOptions;

// A payment received as a "Payment Receipt", a payment made as a "Payment Voucher", on A4: firm, party,
// receipt details, the amount (with the exchange details of a foreign payment, or in words), description,
// the documents it was set against and the signature. A long allocation table continues on further pages
// with its header row repeated. Of the options only the signature and the currency symbol are used.
QByteArray buildPaymentPdf(const Payment &payment, const Firm &firm, const PrintOptions &options);

} // namespace orvane

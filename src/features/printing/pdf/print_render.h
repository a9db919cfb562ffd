#pragma once

#include "shared/pdf/rendered_pdf.h"

#include <QString>

#include <QCoroTask>

namespace orvane {

class AccountingRepository;
class FilesRepository;
class FirmRepository;
class InvoicesRepository;
class PartiesRepository;
class PaymentsRepository;

// Where a printout's data comes from.
struct PrintSources
{
    InvoicesRepository *invoices = nullptr;
    FirmRepository *firm = nullptr;
    FilesRepository *files = nullptr;
    PartiesRepository *parties = nullptr;
    AccountingRepository *accounting = nullptr;
    PaymentsRepository *payments = nullptr;
};

// The layout choices of the invoice preview, in menu order.
inline constexpr const char *kThermalLayout = "thermal";

// Loads an invoice with everything its printout needs and lays it out: "thermal" on the receipt roll,
// any other layout as the A4 style of that name. The file name is the kind's type and the number
// ("sale-INV-7.pdf", "sale-INV-7-receipt.pdf"), made safe for every file system. Fails with the error of
// the invoice or firm request; the logo, signature, party fields, currency symbol and item pictures are
// left out when they cannot be fetched. Requests run in the request scope current when it is called.
QCoro::Task<RenderedPdf> renderInvoice(PrintSources sources, QString invoiceId, QString layout);

// Loads a payment, the firm and its signature and lays out the receipt or voucher
// ("payment-in-7.pdf").
QCoro::Task<RenderedPdf> renderPaymentReceipt(PrintSources sources, QString paymentId);

} // namespace orvane

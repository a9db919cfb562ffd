#pragma once

#include "features/printing/pdf/print_render.h"
#include "features/printing/thermal/printer_prefs.h"

#include <QByteArray>

namespace orvane {

// Loads an invoice and the firm (at the same time), the firm's logo when the options ask for it (at most
// 280 dots wide on rolls wider than 58 mm, else 200), and lays the receipt out for a receipt printer. Fails
// with the invoice or firm request's error; a logo that cannot be fetched or read is left out.
QCoro::Task<QByteArray> renderReceiptBytes(PrintSources sources, QString invoiceId, PrinterPrefs prefs);

} // namespace orvane

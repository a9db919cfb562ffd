#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvane {

class PageRegistry;
struct InvoiceKind;
struct PdfPreviewSpec;
struct PrintSources;

// The invoice preview of every document kind ("<kind route>/:id/preview", optional `layout` query) and the
// payment receipt and voucher ("/payment-in/:id/receipt", "/payment-out/:id/receipt").
void registerPrintingPages(PageRegistry &pages);

// What "/print-preview/<token>" shows when its preview is no longer kept (after a restart of the
// program's pages): a failure that says so, closing to the home page.
PdfPreviewSpec closedPreviewSpec();

// The layout choices of the invoice preview: the three A4 styles, then the receipt roll.
QList<std::pair<QString, QString>> invoicePreviewLayouts();

// What the preview of document `id` of `kind` shows; `layout` is the query's choice, `firmTheme` the
// firm's own style.
PdfPreviewSpec invoicePreviewSpec(const InvoiceKind &kind, const QString &id, std::optional<QString> layout,
                                  const QString &firmTheme, PrintSources sources);
// What the receipt (payment in) or voucher (payment out) of payment `id` shows.
PdfPreviewSpec paymentReceiptSpec(const QString &type, const QString &id, PrintSources sources);

} // namespace orvane

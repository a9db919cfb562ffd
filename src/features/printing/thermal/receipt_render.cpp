/*
 * Turns an invoice id and the printer preferences into the bytes of one receipt. The invoice and
 * firm requests are both started before either is awaited, so they overlap; the logo has to wait
 * for the firm, whose record holds its file id and the roll width. buildReceiptBytes does the
 * layout once everything is loaded.
 */
#include "features/printing/thermal/receipt_render.h"

#include "core/state/request_scope.h"
#include "data/models/document.h"
#include "data/models/firm.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "features/printing/thermal/mono_image_raster.h"
#include "features/printing/thermal/receipt_bytes.h"

#include <QPointer>

namespace orvane {

QCoro::Task<QByteArray> renderReceiptBytes(PrintSources sources, QString invoiceId, PrinterPrefs prefs)
{
    // Taken before the first co_await, as another scope may be current when the coroutine resumes;
    // the QPointer turns null if this one is destroyed meanwhile.
    const QPointer<RequestScope> scope = RequestScope::current();
    QCoro::Task<Invoice> invoiceTask = sources.invoices->get(invoiceId);
    QCoro::Task<Firm> firmTask = sources.firm->get();
    const Invoice invoice = co_await std::move(invoiceTask);
    const Firm firm = co_await std::move(firmTask);

    ReceiptOptions options;
    options.codePage = prefs.codePage;
    options.openDrawer = prefs.openDrawer;
    options.qr = prefs.qr;
    if (prefs.logo) {
        auto logoTask = [&] {
            RequestScope::Enter in(scope.data()); // closing the holder that asked aborts the fetch too
            return sources.files->bytesOrNull(firm.logoFileId);
        }();
        const std::optional<QByteArray> logo = co_await std::move(logoTask);
        if (logo)
            options.logo = toMonoImage(*logo, firm.settings.thermalWidth > 58 ? 280 : 200);
    }
    co_return buildReceiptBytes(invoice, firm, options);
}

} // namespace orvane

/*
 * Registers the preview routes for invoices, for payment receipts and for previews kept under a
 * token, and builds the specs these pages show. Registration stores a factory per route; opening a
 * page runs it, which fetches the shared PrintingArea, builds a spec and passes it to a new
 * PdfPreviewScreen. Rendering happens later, through the callbacks in the spec, so these own their
 * ids and hold pointers into the area's repositories.
 */
#include "features/printing/printing_pages.h"

#include "core/api_exception.h"
#include "core/routing/router.h"
#include "data/models/invoice_kind.h"
#include "data/models/payment_kind.h"
#include "features/printing/pdf/print_render.h"
#include "features/printing/pdf_preview_screen.h"
#include "features/printing/printing_area.h"
#include "features/printing/thermal/receipt_render.h"
#include "session/firm_cubit.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

#include <QCoroTask>

namespace orvane {

namespace {

// The co_return is never reached, but it makes this function a coroutine. The exception is
// therefore kept in the task and rises where the task is awaited, instead of escaping from the
// call to render itself.
QCoro::Task<RenderedPdf> noLongerOpen()
{
    throw ApiException(QStringLiteral("This preview is no longer open. Print again from its page."));
    co_return {};
}

} // namespace

// Each pair is the layout id handed to the renderer, then the label to show. The thermal id must
// stay the same one that invoicePreviewSpec() sets as receiptLayout.
QList<std::pair<QString, QString>> invoicePreviewLayouts()
{
    return {{QStringLiteral("classic"), QStringLiteral("A4 · Classic")},
            {QStringLiteral("modern"), QStringLiteral("A4 · Modern")},
            {QStringLiteral("minimal"), QStringLiteral("A4 · Minimal")},
            {QString::fromLatin1(kThermalLayout), QStringLiteral("Thermal receipt")}};
}

PdfPreviewSpec invoicePreviewSpec(const InvoiceKind &kind, const QString &id, std::optional<QString> layout,
                                  const QString &firmTheme, PrintSources sources)
{
    PdfPreviewSpec spec;
    spec.title = kind.documentTitle + QStringLiteral(" Preview");
    spec.backPath = kind.route;
    spec.editPath = kind.route + QLatin1Char('/') + id + QStringLiteral("/edit");
    spec.layouts = invoicePreviewLayouts();
    // The query wins over the firm's style: with layout "minimal" and theme "modern" the preview
    // opens as "minimal", and without a layout it opens as "modern".
    spec.initialLayout = layout ? std::move(layout) : std::optional<QString>(firmTheme);
    // Sources and id are captured by value because the callback outlives this call. A missing
    // choice reaches renderInvoice() as an empty string.
    spec.render = [sources, id](std::optional<QString> chosen) {
        return renderInvoice(sources, id, chosen.value_or(QString()));
    };
    spec.receiptBytes = [sources, id](PrinterPrefs prefs) {
        return renderReceiptBytes(sources, id, std::move(prefs));
    };
    spec.receiptLayout = QString::fromLatin1(kThermalLayout);
    return spec;
}

// Sets neither layouts nor an edit path, and its render callback ignores the layout it is given: a
// payment has a single form here. Only the type "out" is titled as a voucher.
PdfPreviewSpec paymentReceiptSpec(const QString &type, const QString &id, PrintSources sources)
{
    const PaymentKind &kind = PaymentKind::of(type);
    PdfPreviewSpec spec;
    spec.title = kind.type == QLatin1String("out") ? QStringLiteral("Payment Voucher")
                                                   : QStringLiteral("Payment Receipt");
    spec.backPath = kind.route;
    spec.render = [sources, id](std::optional<QString>) {
        return renderPaymentReceipt(sources, id);
    };
    return spec;
}

void registerPrintingPages(PageRegistry &pages)
{
    for (const InvoiceKind &kind : InvoiceKind::all()) {
        PageSpec preview;
        preview.pattern = kind.route + QStringLiteral("/:id/preview");
        preview.title = kind.label + QStringLiteral(" Preview");
        preview.key = pageKeyById();
        // Purchase documents are limited in the same way as outgoing payments below; the other
        // kinds are open to everyone.
        preview.access = kind.isPurchase ? RouteAccess::notSalesman : RouteAccess::everyone;
        // The factory keeps its own copy of the type and looks the kind up again when the page
        // opens, so it holds no reference to the loop variable.
        const QString type = kind.type;
        preview.factory = [type](const PageRequest &r) -> QWidget * {
            PrintingArea &area = r.app.area<PrintingArea>();
            // Read each time the page is opened, so a changed invoice theme applies from the next
            // opening without registering again.
            const QString theme = settingsOf(r.app.firm().get()).invoiceTheme;
            PdfPreviewSpec spec =
                invoicePreviewSpec(InvoiceKind::of(type), r.match.param(QStringLiteral("id")),
                                   r.match.queryValue(QStringLiteral("layout")), theme, area.sources());
            // Added here because invoicePreviewSpec() is not given the app context.
            spec.secrets = r.app.secrets();
            return new PdfPreviewScreen(std::move(spec), r.router, r.app.dialogs());
        };
        pages.add(std::move(preview));
    }
    for (const PaymentKind *kind : {&PaymentKind::paymentIn(), &PaymentKind::paymentOut()}) {
        PageSpec receipt;
        const bool out = kind->type == QLatin1String("out");
        receipt.pattern = kind->route + QStringLiteral("/:id/receipt");
        receipt.title = out ? QStringLiteral("Payment Voucher") : QStringLiteral("Payment Receipt");
        receipt.key = pageKeyById();
        receipt.access = out ? RouteAccess::notSalesman : RouteAccess::everyone;
        const QString type = kind->type;
        receipt.factory = [type](const PageRequest &r) -> QWidget * {
            PrintingArea &area = r.app.area<PrintingArea>();
            return new PdfPreviewScreen(
                paymentReceiptSpec(type, r.match.param(QStringLiteral("id")), area.sources()), r.router,
                r.app.dialogs());
        };
        pages.add(std::move(receipt));
    }

    PageSpec opened;
    opened.pattern = QStringLiteral("/print-preview/:token");
    opened.title = QStringLiteral("Preview");
    opened.key = [](const RouteMatch &match) {
        return match.param(QStringLiteral("token"));
    };
    opened.factory = [](const PageRequest &r) -> QWidget * {
        // preview() returns a copy, so moving out of it leaves the kept entry intact and the same
        // token can be opened again. A token that was dropped or never given out falls back to
        // closedPreviewSpec().
        std::optional<PdfPreviewSpec> spec =
            r.app.area<PrintingArea>().preview(r.match.param(QStringLiteral("token")));
        return new PdfPreviewScreen(spec ? std::move(*spec) : closedPreviewSpec(), r.router, r.app.dialogs());
    };
    pages.add(std::move(opened));
}

// Keeps the failure inside the normal preview page: render returns a task that always throws, and
// the page still has a title and a way back.
PdfPreviewSpec closedPreviewSpec()
{
    PdfPreviewSpec spec;
    spec.title = QStringLiteral("Preview");
    spec.backPath = QStringLiteral("/");
    spec.render = [](std::optional<QString>) {
        return noLongerOpen();
    };
    spec.reloads = false;
    return spec;
}

} // namespace orvane

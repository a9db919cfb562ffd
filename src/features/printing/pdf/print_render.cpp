/*
 * Gathers what a printout needs through the repositories and hands it to a PDF builder, returning
 * the bytes with an offered file name. The invoice path loads invoice and firm first, since the
 * later requests depend on ids and settings found in them, then branches: the thermal layout
 * leaves early with just a logo, while the others go on to collect signature, party fields,
 * currency symbol and pictures into PrintOptions. The payment path is shorter and needs the
 * signature alone. Both remember the caller's request scope before their first suspension and
 * re-enter it for later requests.
 */
#include "features/printing/pdf/print_render.h"

#include "core/state/request_scope.h"
#include "data/models/accounting.h"
#include "data/models/document.h"
#include "data/models/firm.h"
#include "data/models/invoice_kind.h"
#include "data/models/party.h"
#include "data/models/payment.h"
#include "data/models/payment_kind.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "features/printing/pdf/invoice_pdf.h"
#include "features/printing/pdf/payment_pdf.h"
#include "features/printing/pdf/print_blocks.h"
#include "features/printing/pdf/print_options.h"
#include "features/printing/pdf/thermal_receipt_pdf.h"

#include <QPointer>
#include <QSet>

namespace orvane {

namespace {

// Starts work in `scope`, so that closing the holder that asked aborts it too.
template<typename F>
auto inScope(const QPointer<RequestScope> &scope, F start)
{
    // Enter lasts just for this call, so the scope is current while the request starts and is left
    // before the caller awaits it. If the scope has been destroyed meanwhile, the QPointer hands
    // over null.
    RequestScope::Enter in(scope.data());
    return start();
}

} // namespace

QCoro::Task<RenderedPdf> renderInvoice(PrintSources sources, QString invoiceId, QString layout)
{
    // Must be read before the first co_await: after a suspension the coroutine resumes from the
    // event loop, where another scope, or none, may be current.
    const QPointer<RequestScope> scope = RequestScope::current();
    // A QCoro task starts running when it is created, so the invoice and firm requests overlap and
    // the two awaits below merely collect them. Both start before any suspension, so they need no
    // inScope.
    QCoro::Task<Invoice> invoiceTask = sources.invoices->get(invoiceId);
    QCoro::Task<Firm> firmTask = sources.firm->get();
    const Invoice invoice = co_await std::move(invoiceTask);
    const Firm firm = co_await std::move(firmTask);

    const InvoiceKind &kind = InvoiceKind::of(invoice.type);
    // Type "sale" with number "INV-7" gives "sale-INV-7"; without a number the stem is just
    // "sale", with no trailing dash.
    const QString stem = invoice.number.isEmpty() ? kind.type : kind.type + QLatin1Char('-') + invoice.number;
    auto logoTask = inScope(scope, [&] { return sources.files->bytesOrNull(firm.logoFileId); });
    const std::optional<QByteArray> logo = co_await std::move(logoTask);
    // The receipt uses none of what follows, so leaving here saves the signature, party, currency
    // and picture requests.
    if (layout == QLatin1String(kThermalLayout)) {
        co_return RenderedPdf {print::offeredFileName(stem, QStringLiteral("-receipt.pdf"), kind.type),
                               buildThermalReceiptPdf(invoice, firm, logo)};
    }
    auto signatureTask = inScope(scope, [&] { return sources.files->bytesOrNull(firm.signatureFileId); });
    const std::optional<QByteArray> signature = co_await std::move(signatureTask);

    // Names of the party fields the firm has chosen to print. When the set stays empty the party
    // is not requested at all.
    QSet<QString> printed;
    for (const PartyFieldDef &field : firm.settings.partyFields) {
        if (field.showInPrint)
            printed.insert(field.name);
    }
    QList<std::pair<QString, QString>> partyExtras;
    if (invoice.partyId && !printed.isEmpty()) {
        std::optional<Party> party;
        try {
            auto partyTask = inScope(scope, [&] { return sources.parties->get(*invoice.partyId); });
            party = co_await std::move(partyTask);
        } catch (...) {
            party.reset(); // the document prints without the party's fields
        }
        if (party) {
            for (const AdditionalField &field : party->additionalFields) {
                // Fields are matched by name and keep the party's own order. A value of blanks
                // alone is dropped, but a kept value is passed on untrimmed.
                if (printed.contains(field.name) && !field.value.trimmed().isEmpty())
                    partyExtras.append({field.name, field.value});
            }
        }
    }

    std::optional<QString> currencySymbol;
    if (invoice.currencyCode) {
        try {
            auto currenciesTask = inScope(scope, [&] { return sources.accounting->currencies(); });
            const QList<Currency> currencies = co_await std::move(currenciesTask);
            for (const Currency &currency : currencies) {
                // The first currency with the invoice's code wins. When none matches, the symbol
                // stays unset, just as after a failed request.
                if (currency.code == *invoice.currencyCode) {
                    currencySymbol = currency.symbol;
                    break;
                }
            }
        } catch (...) {
            currencySymbol.reset(); // the code stands in for the symbol
        }
    }

    QMap<QString, QByteArray> itemPictures;
    if (firm.settings.itemImagesOnInvoice) {
        // Ids are noted before the download, so a picture that could not be fetched is not asked
        // for again. Lines with pictures A, A, B make two requests, one after the other.
        QSet<QString> asked;
        for (const InvoiceLine &line : invoice.lines) {
            if (!line.imageFileId || asked.contains(*line.imageFileId))
                continue;
            asked.insert(*line.imageFileId);
            const QString fileId = *line.imageFileId;
            auto pictureTask = inScope(scope, [&] { return sources.files->bytesOrNull(fileId); });
            const std::optional<QByteArray> bytes = co_await std::move(pictureTask);
            if (bytes)
                itemPictures.insert(fileId, *bytes);
        }
    }

    const PrintOptions options =
        PrintOptions::of(firm, currencySymbol, itemPictures, logo, partyExtras, signature, layout);
    co_return RenderedPdf {print::offeredFileName(stem, QStringLiteral(".pdf"), kind.type),
                           buildInvoicePdf(invoice, firm, options)};
}

QCoro::Task<RenderedPdf> renderPaymentReceipt(PrintSources sources, QString paymentId)
{
    // Taken before the first suspension for the same reason as in renderInvoice: the signature
    // request below starts after one.
    const QPointer<RequestScope> scope = RequestScope::current();
    QCoro::Task<Payment> paymentTask = sources.payments->get(paymentId);
    QCoro::Task<Firm> firmTask = sources.firm->get();
    const Payment payment = co_await std::move(paymentTask);
    const Firm firm = co_await std::move(firmTask);
    auto signatureTask = inScope(scope, [&] { return sources.files->bytesOrNull(firm.signatureFileId); });
    const std::optional<QByteArray> signature = co_await std::move(signatureTask);
    // Everything except the signature keeps its PrintOptions default.
    PrintOptions options;
    options.signature = signature;
    const PaymentKind &kind = PaymentKind::of(payment.type);
    // A label "Payment-In" with number 7 gives "payment-in-7".
    const QString stem = kind.label.toLower() + QLatin1Char('-') + payment.number;
    co_return RenderedPdf {print::offeredFileName(stem, QStringLiteral(".pdf"), kind.label.toLower()),
                           buildPaymentPdf(payment, firm, options)};
}

} // namespace orvane

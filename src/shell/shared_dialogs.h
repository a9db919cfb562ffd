#pragma once

#include "data/models/item.h"
#include "data/models/party.h"
#include "data/models/payment.h"
#include "shared/pdf/rendered_pdf.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace QCoro {
template<typename T>
class Task;
}

namespace orvane {

class AppContext;
class Router;

// Dialogs that one area owns and other areas open. Feature areas never include each other, so start-up
// fills these in from the owning areas (installSharedDialogs) and a page asks its AppContext for them. An
// opener that is not set means its area is not part of this program: the asking page hides the command.
struct SharedDialogs
{
    // The party dialog over `parent`: edits `party`, or adds a new one when none. `onSaved` gets the stored
    // party after a save (not after a delete or a cancel).
    std::function<void(AppContext &app, QWidget *parent, std::optional<Party> party,
                       std::function<void(const Party &)> onSaved)>
        partyForm;

    // The item dialog over `parent`: edits `item`, or adds a new one of `type` ("product" or "service") when
    // none. `onSaved` gets the stored item after a save.
    std::function<void(AppContext &app, QWidget *parent, std::optional<Item> item, QString type,
                       std::function<void(const Item &)> onSaved)>
        itemForm;

    // The payment dialog over `parent`: edits `payment`, or records a new payment of `type` ("in" or "out")
    // for `partyId` when given. `onSaved` gets the stored payment after a save.
    std::function<void(AppContext &app, QWidget *parent, QString type, std::optional<QString> partyId,
                       std::optional<Payment> payment, std::function<void(const Payment &)> onSaved)>
        paymentForm;

    // Fetches the stored payment `paymentId` and opens it in the payment dialog over `parent`; a failed
    // fetch shows its message and opens nothing.
    std::function<void(AppContext &app, QWidget *parent, QString paymentId)> storedPaymentForm;

    // The dialog that sets recorded payments against document `invoiceId`, titled `title`.
    std::function<void(AppContext &app, QWidget *parent, QString invoiceId, QString title)> linkPayments;

    // The full-window preview of a printout that has no preview page of its own (a report, a label sheet),
    // pushed on `router` above the page that asks: `render` makes its file name and bytes (Retry runs it
    // again); Close returns to the asking page, or goes to `backPath` when there is none.
    std::function<void(AppContext &app, Router &router, QString title, QString backPath,
                       std::function<QCoro::Task<RenderedPdf>()> render)>
        pdfPreview;
};

} // namespace orvane

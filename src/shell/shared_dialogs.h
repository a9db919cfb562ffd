#pragma once

#include "data/models/document.h"
#include "data/models/item.h"
#include "data/models/party.h"
#include "data/models/payment.h"
#include "shared/pdf/rendered_pdf.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace QCoro {
template<typename T>
class Task;
}

namespace orvane {

class AppContext;
class Router;
class IntegrationsRepository;

// The server call that sends a prepared message over `channel` ("whatsapp" or "sms") to `phone` (the
// typed number trimmed; empty: the party's own number).
using SendAction = std::function<QCoro::Task<>(IntegrationsRepository &, QString channel, QString phone)>;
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

    // The add-bank-account dialog over `parent`; the saved account is announced on the accounts topic.
    std::function<void(AppContext &app, QWidget *parent)> bankAccountForm;

    // Fetches the stored payment `paymentId` and opens it in the payment dialog over `parent`; a failed
    // fetch shows its message and opens nothing.
    std::function<void(AppContext &app, QWidget *parent, QString paymentId)> storedPaymentForm;

    // The journal entry dialog over `parent` on the stored entry `entryId`.
    std::function<void(AppContext &app, QWidget *parent, QString entryId)> journalForm;

    // The dialog that sets recorded payments against document `invoiceId`, titled `title`.
    std::function<void(AppContext &app, QWidget *parent, QString invoiceId, QString title)> linkPayments;

    // The full-window preview of a printout that has no preview page of its own (a report, a label sheet),
    // pushed on `router` above the page that asks: `render` makes its file name and bytes (Retry runs it
    // again); Close returns to the asking page, or goes to `backPath` when there is none.
    std::function<void(AppContext &app, Router &router, QString title, QString backPath,
                       std::function<QCoro::Task<RenderedPdf>()> render)>
        pdfPreview;
    // The send dialog for a document of the sale list ("Send to customer"): a note naming the document, its
    // total and the balance due, sent by the server or opened in WhatsApp on this device.
    std::function<void(AppContext &app, QWidget *parent, InvoiceSummary document)> sendDocument;

    // The e-invoice and e-way bill dialog of document `invoiceId`; `number` titles it.
    std::function<void(AppContext &app, QWidget *parent, QString invoiceId, QString number)> einvoice;

    // The online payment link dialog of sale invoice `invoiceId` of `partyName`.
    std::function<void(AppContext &app, QWidget *parent, QString partyName, QString invoiceId,
                       QString number)>
        paymentLink;

    // The send dialog for a received payment's receipt (the payment list's "Send receipt").
    std::function<void(AppContext &app, QWidget *parent, Payment payment)> sendPayment;

    // The send dialog for a free text `text` (opened as it is in WhatsApp on this device), titled `title`,
    // with `phone` filled in; `send` is the server call for a chosen channel (the reminders pass
    // IntegrationsRepository::sendReminder for the party and amount).
    std::function<void(AppContext &app, QWidget *parent, QString title, QString text,
                       std::optional<QString> phone, SendAction send)>
        sendMessage;
    // The app PIN dialog of this device over `parent`: "Remove PIN" when `remove`, else "Change PIN" when
    // `hasPin`, else "Set PIN".
    std::function<void(AppContext &app, QWidget *parent, bool hasPin, bool remove)> pinDialog;

    // "Change Password" for the signed-in user over `parent`.
    std::function<void(AppContext &app, QWidget *parent)> changePassword;

    // The Tally connector's set-up guide and company list, made for the settings page's two Tally cards.
    std::function<std::pair<QWidget *, QWidget *>(AppContext &app, Router &router)> tallyCards;
};

} // namespace orvane

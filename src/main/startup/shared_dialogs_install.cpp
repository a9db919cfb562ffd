/*
 * Fills the function slots of SharedDialogs with lambdas that open the dialogs of the payments,
 * accounting, parties, items and other areas. The slot lambdas capture nothing: each is handed the
 * AppContext when it is called, and any area, lock or sign-in service it needs is looked up at
 * that moment. The stored payment form first fetches its record in a coroutine, and the PDF
 * preview goes through the router to a page instead of opening a dialog.
 */
#include "main/startup/shared_dialogs_install.h"

#include "core/routing/router.h"
#include "data/models/payment_kind.h"
#include "features/accounting/accounting_area.h"
#include "features/accounting/journal_dialog.h"
#include "features/cash_bank/bank_account_dialog.h"
#include "features/cash_bank/cash_bank_area.h"
#include "features/integrations/integrations_pages.h"
#include "features/items/catalog_cubit.h"
#include "features/items/item_form_dialog.h"
#include "features/items/items_area.h"
#include "features/lock/pin_dialog.h"
#include "features/parties/parties_area.h"
#include "features/parties/party_form_dialog.h"
#include "features/payments/link_payments_dialog.h"
#include "features/payments/payment_form_dialog.h"
#include "features/payments/payments_area.h"
#include "features/platform/change_password_dialog.h"
#include "features/printing/printing_area.h"
#include "features/tally/tally_pages.h"
#include "shared/notices.h"
#include "shell/app_context.h"

#include <QPointer>

#include <QCoroTask>

namespace orvane {

namespace {

void installPaymentForm(SharedDialogs &dialogs)
{
    dialogs.paymentForm = [](AppContext &app, QWidget *parent, QString type, std::optional<QString> partyId,
                             std::optional<Payment> payment, std::function<void(const Payment &)> onSaved) {
        // The dialog records the position of a new payment-in itself, wherever it is opened from.
        const PaymentKind &kind = PaymentKind::of(payment ? payment->type : type);
        // A given payment decides the kind, and type counts only for a new one; the kind is
        // settled before payment is moved away in this call.
        showPaymentForm(parent, app.area<PaymentsArea>().formDeps(), kind, std::move(partyId),
                        std::move(payment), std::move(onSaved));
    };
}

// Runs on after the caller has dropped its task. The id and the guarded parent are taken by value
// because the caller's arguments may be gone once the fetch suspends; app is a reference and has
// to outlive the fetch.
QCoro::Task<> openStored(AppContext &app, QPointer<QWidget> parent, QString paymentId)
{
    PaymentsArea &area = app.area<PaymentsArea>();
    std::optional<Payment> payment;
    try {
        payment = co_await area.payments.get(paymentId);
    } catch (...) {
        // The parent may have been destroyed during the wait; the QPointer is then null and there
        // is nowhere to show the error.
        if (parent)
            showError(parent, std::current_exception());
        co_return;
    }
    // The kind comes from the fetched record, as the caller gave only an id; no party is preset
    // and no save callback is passed.
    if (parent)
        showPaymentForm(parent, area.formDeps(), PaymentKind::of(payment->type), std::nullopt, payment);
}

void installStoredPaymentForm(SharedDialogs &dialogs)
{
    dialogs.storedPaymentForm = [](AppContext &app, QWidget *parent, QString paymentId) {
        // Dropping a QCoro task does not cancel it: the fetch goes on, and the form opens when it
        // is done.
        auto task = openStored(app, parent, std::move(paymentId));
        Q_UNUSED(task);
    };
}

void installJournalForm(SharedDialogs &dialogs)
{
    dialogs.journalForm = [](AppContext &app, QWidget *parent, QString entryId) {
        AccountingArea &area = app.area<AccountingArea>();
        showJournalForm(parent, area.accounting, area.cashBank, std::move(entryId));
    };
}

void installLinkPayments(SharedDialogs &dialogs)
{
    dialogs.linkPayments = [](AppContext &app, QWidget *parent, QString invoiceId, QString title) {
        showLinkPaymentsDialog(parent, app.area<PaymentsArea>().payments, std::move(invoiceId),
                               std::move(title));
    };
}

void installPdfPreview(SharedDialogs &dialogs)
{
    dialogs.pdfPreview = [](AppContext &app, Router &router, QString title, QString backPath,
                            std::function<QCoro::Task<RenderedPdf>()> render) {
        PdfPreviewSpec spec;
        spec.title = std::move(title);
        spec.backPath = std::move(backPath);
        // A preview's renderer is called with an optional string; the render function given to
        // this slot takes none, so the value is ignored.
        spec.render = [render = std::move(render)](std::optional<QString>) {
            return render();
        };
        // The spec holds a function and cannot travel in a location, so the printing area keeps it
        // and the path ends with what keepPreview() returns for it.
        router.push(QStringLiteral("/print-preview/")
                    + app.area<PrintingArea>().keepPreview(std::move(spec)));
    };
}

void installPartyForm(SharedDialogs &dialogs)
{
    dialogs.partyForm = [](AppContext &app, QWidget *parent, std::optional<Party> party,
                           std::function<void(const Party &)> onSaved) {
        PartiesArea &area = app.area<PartiesArea>();
        showPartyForm(parent, PartyDialogServices {area.parties, &area.accounting, &app.auth(), app.firm()},
                      std::move(party), std::move(onSaved));
    };
}

void installItemForm(SharedDialogs &dialogs)
{
    dialogs.itemForm = [](AppContext &app, QWidget *parent, std::optional<Item> item, QString type,
                          std::function<void(const Item &)> onSaved) {
        ItemsArea &area = app.area<ItemsArea>();
        // The dialog's own catalog (units and categories), closed with it.
        auto catalog = std::make_shared<CatalogCubit>(area.items, app.bus());
        // Started but not waited for, so the dialog can open before the units and categories have
        // arrived.
        auto loading = catalog->load();
        Q_UNUSED(loading);
        ItemsServices services;
        services.items = &area.items;
        services.files = &area.files;
        services.bus = &app.bus();
        services.dialogs = &app.dialogs();
        services.catalog = catalog;
        services.firm = app.firm();
        ItemFormDialog *dialog = showItemForm(parent, services, item, type, std::move(onSaved));
        // The lambda's shared pointer keeps the catalog alive as long as the dialog; when the
        // dialog is destroyed the catalog is closed, and the connection goes away with its sender.
        QObject::connect(dialog, &QObject::destroyed, [catalog] { catalog->close(); });
    };
}

void installBankAccountForm(SharedDialogs &dialogs)
{
    dialogs.bankAccountForm = [](AppContext &app, QWidget *parent) {
        showBankAccountForm(parent, app.area<CashBankArea>().cashBank);
    };
}

void installAccountDialogs(SharedDialogs &dialogs)
{
    dialogs.pinDialog = [](AppContext &app, QWidget *parent, bool hasPin, bool remove) {
        // The lock is looked up at each call; when there is none, the request does nothing.
        if (app.lock())
            showPinDialog(parent, app.lock(), hasPin, remove);
    };
    dialogs.changePassword = [](AppContext &app, QWidget *parent) {
        showChangePasswordDialog(parent, app.auth());
    };
}

void installTallyCards(SharedDialogs &dialogs)
{
    dialogs.tallyCards = [](AppContext &app, Router &router) {
        return makeTallyCards(app, router);
    };
}

} // namespace

// The installers defined above write separate slots, so their order among themselves does not
// matter.
void installSharedDialogs(AppContext &app)
{
    installPartyForm(app.sharedDialogs());
    installItemForm(app.sharedDialogs());
    installPaymentForm(app.sharedDialogs());
    installBankAccountForm(app.sharedDialogs());
    installStoredPaymentForm(app.sharedDialogs());
    installJournalForm(app.sharedDialogs());
    installLinkPayments(app.sharedDialogs());
    installPdfPreview(app.sharedDialogs());
    installIntegrationsDialogs(app.sharedDialogs());
    installAccountDialogs(app.sharedDialogs());
    installTallyCards(app.sharedDialogs());
}

} // namespace orvane

/*
 * Connects the integration screens and dialogs to the rest of the app. registerIntegrationsPages
 * adds three page descriptions to the registry, each with a factory that makes its screen from a
 * page request. installIntegrationsDialogs fills the slots of SharedDialogs, so other features can
 * open these dialogs without including them. Factories and slots alike take the repository from
 * the IntegrationsArea of the app they are given, at the time they are called.
 */
#include "features/integrations/integrations_pages.h"

#include "core/routing/router.h"
#include "data/models/invoice_kind.h"
#include "features/integrations/einvoice_dialog.h"
#include "features/integrations/google_profile_screen.h"
#include "features/integrations/integrations_area.h"
#include "features/integrations/integrations_screen.h"
#include "features/integrations/messages_screen.h"
#include "features/integrations/payment_link_dialog.h"
#include "features/integrations/send_dialog.h"
#include "shared/format.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A navigation function supplied with the request wins; otherwise locations are pushed on the
// router. The returned function holds a pointer to the router and not the request, which it may
// outlive, so the router must live as long as the page.
std::function<void(const QString &)> goOf(const PageRequest &r)
{
    if (r.go)
        return r.go;
    Router *router = &r.router;
    return [router](const QString &location) {
        router->push(location);
    };
}

// Where the Utilities section sits in the sidebar.
SidebarEntry utilitiesLeaf(int position, const QString &title)
{
    // The position is offset by 1000, so 13 and 14 become 1013 and 1014.
    return SidebarEntry {u"Utilities"_s, u"wrench"_s, title, 1000 + position};
}

} // namespace

void registerIntegrationsPages(PageRegistry &pages)
{
    PageSpec integrations;
    integrations.pattern = u"/integrations"_s;
    integrations.title = u"Integrations"_s;
    integrations.inShell = true;
    integrations.access = RouteAccess::admins;
    integrations.sidebar = {utilitiesLeaf(13, u"Integrations"_s)};
    integrations.factory = [](const PageRequest &r) -> QWidget * {
        return new IntegrationsScreen(r.app.area<IntegrationsArea>().integrations, r.app.clipboard(),
                                      goOf(r));
    };
    pages.add(std::move(integrations));

    PageSpec google;
    google.pattern = u"/google-profile"_s;
    google.title = u"Google Business Profile"_s;
    google.inShell = true;
    google.access = RouteAccess::admins;
    google.key = pageKeyByQuery(u"google-"_s, u"connected"_s);
    google.sidebar = {utilitiesLeaf(14, u"Google Business Profile"_s)};
    google.factory = [](const PageRequest &r) -> QWidget * {
        // Each page gets a cubit of its own. It is shared because callbacks and running requests
        // of the screen hold it too, and it may have to outlast the screen until they finish.
        return new GoogleProfileScreen(
            std::make_shared<GoogleProfileCubit>(r.app.area<IntegrationsArea>().integrations), r.app.links());
    };
    pages.add(std::move(google));

    // Sets no access rule and no sidebar entry, unlike the two pages above, so both keep the
    // defaults of PageSpec.
    PageSpec messages;
    messages.pattern = u"/messages"_s;
    messages.title = u"Messages"_s;
    messages.inShell = true;
    messages.factory = [](const PageRequest &r) -> QWidget * {
        return new MessagesScreen(r.app.area<IntegrationsArea>().integrations, goOf(r));
    };
    pages.add(std::move(messages));
}

void installIntegrationsDialogs(SharedDialogs &dialogs)
{
    // The caller supplies the text, the phone number and the send action, so this slot fits
    // messages that belong to no document.
    dialogs.sendMessage = [](AppContext &app, QWidget *parent, QString title, QString text,
                             std::optional<QString> phone, SendAction send) {
        showSendDialog(parent, app.area<IntegrationsArea>().integrations, app.links(), text, phone,
                       std::move(send), title);
    };
    dialogs.sendDocument = [](AppContext &app, QWidget *parent, InvoiceSummary doc) {
        const QString label = InvoiceKind::of(doc.type).label;
        // The label is lowercased inside the sentence but kept as it is in the dialog title. For
        // the label "Invoice" and the number 12, the text has "your invoice 12" and the title is
        // "Send Invoice 12".
        const QString text = u"Dear "_s + doc.partyName + u", your "_s + label.toLower() + u" "_s + doc.number
            + u" for "_s + money(doc.total) + u" is ready. Balance due: "_s + money(doc.balance) + u"."_s;
        // Only the id goes into the send action, which runs later, once a channel and a phone
        // number are known.
        const QString id = doc.id;
        SendAction send = [id](IntegrationsRepository &repository, QString channel, QString phone) {
            return repository.sendInvoice(id, std::move(channel), std::move(phone));
        };
        showSendDialog(parent, app.area<IntegrationsArea>().integrations, app.links(), text, std::nullopt,
                       std::move(send), u"Send "_s + label + u" "_s + doc.number);
    };
    // Works like sendDocument, but the message confirms an amount received and the action sends
    // the payment's receipt. No phone number is passed to the dialog in either case.
    dialogs.sendPayment = [](AppContext &app, QWidget *parent, Payment payment) {
        const QString text = u"Dear "_s + payment.partyName + u", we received "_s + money(payment.amount)
            + u" (receipt "_s + payment.number + u"). Thank you!"_s;
        const QString id = payment.id;
        SendAction send = [id](IntegrationsRepository &repository, QString channel, QString phone) {
            return repository.sendPayment(id, std::move(channel), std::move(phone));
        };
        showSendDialog(parent, app.area<IntegrationsArea>().integrations, app.links(), text, std::nullopt,
                       std::move(send), u"Send receipt "_s + payment.number);
    };
    // app.dialogs() is handed on as well, which gives the e-invoice dialog access to these shared
    // slots.
    dialogs.einvoice = [](AppContext &app, QWidget *parent, QString invoiceId, QString number) {
        showEinvoiceDialog(parent, app.area<IntegrationsArea>().integrations, app.dialogs(), invoiceId,
                           number);
    };
    dialogs.paymentLink = [](AppContext &app, QWidget *parent, QString partyName, QString invoiceId,
                             QString number) {
        showPaymentLinkDialog(parent, app.area<IntegrationsArea>().integrations, app.clipboard(), app.links(),
                              partyName, invoiceId, number);
    };
}

} // namespace orvane

/*
 * Registers three pages for each invoice kind: an editor for a new document, an editor for an
 * existing one, and the list with its sidebar entry. Registration only stores patterns, access
 * rules and factories; a factory runs when its page is requested and then wires the screen to the
 * area's repositories, the change bus, the dialogs and the router through a Services struct of
 * callbacks. Both editor pages share makeEditor, which replaces the current page when it
 * navigates, while the list pushes unless the request brings its own navigation.
 */
#include "features/invoices/invoices_pages.h"

#include "core/routing/router.h"
#include "data/models/firm_settings.h"
#include "data/models/invoice_kind.h"
#include "features/invoices/invoice_attachments.h"
#include "features/invoices/invoice_form_screen.h"
#include "features/invoices/invoices_area.h"
#include "features/invoices/invoices_screen.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shared/app_icons.h"
#include "shared/notices.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

#include <QHash>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Where each kind's list sits in the sidebar: section, its icon and order, the leaf's title and position.
SidebarEntry kindEntry(const InvoiceKind &kind)
{
    // The base number keeps the two sections apart: sale(4) gives 404 and purchase(1) gives 501. A
    // position has to stay below 100, or a sale entry would run into the purchase range.
    const auto sale = [](int position, const QString &title) {
        return SidebarEntry {u"Sale"_s, u"receipt"_s, title, 400 + position};
    };
    const auto purchase = [](int position, const QString &title) {
        return SidebarEntry {u"Purchase & Expense"_s, u"cart"_s, title, 500 + position};
    };
    // Built once, on the first call, and keyed by route, so a changed route in InvoiceKind has to
    // be changed here as well.
    static const QHash<QString, SidebarEntry> entries {
        {u"/sale-invoices"_s, sale(1, u"Sale Invoices"_s)},
        {u"/estimates"_s, sale(2, u"Estimate / Quotation"_s)},
        {u"/sale-orders"_s, sale(4, u"Sale Order"_s)},
        {u"/delivery-challans"_s, sale(5, u"Delivery Challan"_s)},
        {u"/proforma-invoices"_s, sale(6, u"Proforma Invoice"_s)},
        {u"/credit-notes"_s, sale(7, u"Sale Return / Credit Note"_s)},
        {u"/purchase-bills"_s, purchase(1, u"Purchase Bills"_s)},
        {u"/purchase-orders"_s, purchase(5, u"Purchase Order"_s)},
        {u"/debit-notes"_s, purchase(6, u"Purchase Return / Debit Note"_s)},
    };
    // A route that is not in the table yields a default-constructed entry rather than an error, so
    // a new kind needs its own row above.
    return entries.value(kind.route);
}

// The editor of `kind` for a new document (`from`: converted from it) or the document `id`.
QWidget *makeEditor(const PageRequest &r, const QString &type, std::optional<QString> id,
                    std::optional<QString> from)
{
    InvoicesArea &area = r.app.area<InvoicesArea>();
    // The callbacks below run long after this call, so they hold pointers to the app and the
    // router instead of the request reference. Both objects have to outlive the editor.
    AppContext *app = &r.app;
    Router *router = &r.router;
    InvoiceFormScreen::Services services;
    // Filled by position, so the order of these pointers matters.
    services.repositories = {&area.invoices, &area.parties, &area.items,
                             &area.cashBank, &area.firm,    &area.accounting};
    services.bus = &r.app.bus();
    services.keyboard = r.app.keyboard();
    // The editor's own page gives way; the pages under it stay (a till's bill left waiting under a sale
    // opened from the app bar is neither asked about nor lost). Queued, as the program's own navigation is,
    // so the editor is never deleted inside its own handler.
    services.go = [router](const QString &location) {
        // The location is captured by value because the caller's string may be gone when the
        // queued call runs. The router is also the context object, so Qt drops the call if the
        // router is destroyed first.
        QMetaObject::invokeMethod(
            router, [router, location] { router->replace(location); }, Qt::QueuedConnection);
    };
    // Runs at once, unlike go, because the editor stays on the stack beneath the pushed page.
    services.push = [router](const QString &location) {
        router->push(location);
    };
    // Returns false when there is no page to go back to, so that the caller can tell and choose
    // another way out.
    services.back = [router] {
        if (!router->canPop())
            return false;
        return router->pop();
    };
    // Does nothing when no party form is registered, and then `closed` is not called either. The
    // party the dialog hands back is dropped; the editor only learns that the dialog has reported.
    services.addParty = [app](QWidget *parent, const Party &draft, std::function<void()> closed) {
        if (const auto &open = app->sharedDialogs().partyForm)
            open(*app, parent, draft, [closed](const Party &) { closed(); });
    };
    // Bank accounts are added by the other roles only: the service refuses them to a salesman.
    const AppUser *user = app->session() ? app->session()->state().currentUser() : nullptr;
    // The role is read once, while the editor is being built. A missing session or user counts as
    // not a salesman; for a salesman the callback stays empty.
    if (!user || !user->isSalesman()) {
        services.addBankAccount = [app](QWidget *parent) {
            if (const auto &open = app->sharedDialogs().bankAccountForm)
                open(*app, parent);
        };
    }
    // The first form shows the document's own files; a form a save-and-new opens is a new document's.
    FilesRepository *files = &area.files;
    FileDialogs *fileDialogs = &r.app.dialogs();
    // Shared, because std::function may copy the lambda and all copies must agree on whether the
    // id has been used. For document 42 the first call builds a list for 42 and leaves nothing
    // behind, so the second call builds one without an owner. The copy has to be taken here,
    // before `id` is moved into the form below.
    auto owner = std::make_shared<std::optional<QString>>(id);
    services.attachments = [files, fileDialogs, owner]() -> QWidget * {
        auto *list = new InvoiceAttachments(*files, *fileDialogs, std::exchange(*owner, std::nullopt));
        return list;
    };
    services.commitAttachments = &InvoiceAttachments::commit;
    services.recordSaved = [app](const QString &type, const QString &id) {
        app->recordSaved(type, id);
    };
    return new InvoiceFormScreen(InvoiceKind::of(type), std::move(id), std::move(from), std::move(services));
}

} // namespace

void registerInvoicesPages(PageRegistry &pages)
{
    // The editors of all kinds are added in this first pass, before any list.
    for (const InvoiceKind &kind : InvoiceKind::all()) {
        // The factories keep only the type text and look the kind up again when a page is opened.
        const QString type = kind.type;
        // Purchase kinds are closed to salesmen. The list page below repeats this condition, and
        // the two must stay in step, or a list would lead to editors its user may not open.
        const RouteAccess access = kind.isPurchase ? RouteAccess::notSalesman : RouteAccess::everyone;
        PageSpec fresh;
        fresh.pattern = kind.route + u"/new"_s;
        fresh.title = u"New "_s + kind.label;
        // The source document is part of the key, so a page converting one document is not taken
        // for a page converting another.
        fresh.key = [type](const RouteMatch &m) -> QString {
            return type + u"-new-"_s + keyPart(m.queryValue(u"from"_s));
        };
        fresh.access = access;
        // A new document has no id; `from` is present only when the page was opened to convert
        // another document.
        fresh.factory = [type](const PageRequest &r) -> QWidget * {
            return makeEditor(r, type, std::nullopt, r.match.queryValue(u"from"_s));
        };
        pages.add(std::move(fresh));
        PageSpec edit;
        edit.pattern = kind.route + u"/:id/edit"_s;
        edit.title = u"Edit "_s + kind.label;
        edit.key = pageKeyById();
        edit.access = access;
        // The reverse of the factory above: the id comes from the path and there is no source
        // document.
        edit.factory = [type](const PageRequest &r) -> QWidget * {
            return makeEditor(r, type, r.match.param(u"id"_s), std::nullopt);
        };
        pages.add(std::move(edit));
    }
    for (const InvoiceKind &kind : InvoiceKind::all()) {
        PageSpec list;
        list.pattern = kind.route;
        list.title = kind.label;
        // The key is the same on each visit, as there is one list per kind, whereas the edit pages
        // are keyed by document id.
        list.key = pageKeyFixed(kind.type);
        list.inShell = true;
        list.access = kind.isPurchase ? RouteAccess::notSalesman : RouteAccess::everyone;
        list.sidebar = {kindEntry(kind)};
        const QString type = kind.type;
        list.factory = [type](const PageRequest &r) -> QWidget * {
            InvoicesArea &area = r.app.area<InvoicesArea>();
            // The two callbacks below hold this shared pointer, so the firm's cubit lives at least
            // as long as they do, and each call reads its state afresh.
            std::shared_ptr<FirmCubit> firm = r.app.firm();
            InvoicesScreen::Services services;
            services.invoices = &area.invoices;
            services.bus = &r.app.bus();
            services.dialogs = &r.app.dialogs();
            // Gives an empty name while there is no firm or its state is not there yet.
            services.firmName = [firm] {
                return firm && firm->state() ? firm->state()->name : QString();
            };
            services.einvoiceEnabled = [firm] {
                return settingsOf(firm.get()).einvoiceEnabled;
            };
            Router *router = &r.router;
            // The request's own navigation wins when it has one; otherwise the new page is pushed
            // and the list stays beneath it.
            services.go = r.go ? r.go
                               : std::function<void(const QString &)>(
                                   [router](const QString &location) { router->push(location); });
            // The row menu's neighbours: payment linking, sending, e-invoices and payment links.
            AppContext *app = &r.app;
            // Each case returns once its dialog has been called and breaks when that dialog is not
            // registered, so the notice after the switch appears only if nothing was opened.
            services.neighbour = [app](QWidget *parent, InvoiceAction action, const InvoiceSummary &doc) {
                const SharedDialogs &d = app->sharedDialogs();
                switch (action) {
                case InvoiceAction::linkPayments:
                    if (!d.linkPayments)
                        break;
                    d.linkPayments(*app, parent, doc.id,
                                   u"Link payments · "_s + InvoiceKind::of(doc.type).label + u" "_s
                                       + doc.number);
                    return;
                case InvoiceAction::send:
                    if (!d.sendDocument)
                        break;
                    d.sendDocument(*app, parent, doc);
                    return;
                case InvoiceAction::einvoice:
                    if (!d.einvoice)
                        break;
                    d.einvoice(*app, parent, doc.id, doc.number);
                    return;
                case InvoiceAction::paymentLink:
                    if (!d.paymentLink)
                        break;
                    d.paymentLink(*app, parent, doc.partyName, doc.id, doc.number);
                    return;
                // InvoicesScreen::choose carries these out itself and does not pass them on. They
                // are listed instead of using a default, so that a compiler that checks enum
                // switches can point here when an action is added.
                case InvoiceAction::convert:
                case InvoiceAction::openConverted:
                case InvoiceAction::edit:
                case InvoiceAction::preview:
                case InvoiceAction::remove:
                    break;
                }
                showError(parent, u"This feature is not available yet"_s);
            };
            return new InvoicesScreen(InvoiceKind::of(type), std::move(services));
        };
        pages.add(std::move(list));
    }
}

} // namespace orvane

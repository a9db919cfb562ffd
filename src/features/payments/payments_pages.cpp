/*
 * Registers the two payment pages, one for each direction. Each page spec takes its route, title
 * and key from the payment kind, and its factory builds a PaymentsScreen when the page is
 * requested. The screen gets its repository, bus and dialogs as plain pointers, and reaches
 * routing, the payment form and the message dialog through callbacks set up here.
 */
#include "features/payments/payments_pages.h"

#include "core/routing/router.h"
#include "data/models/payment_kind.h"
#include "data/repositories/integrations_repository.h"
#include "features/payments/payment_form_dialog.h"
#include "features/payments/payments_area.h"
#include "features/payments/payments_screen.h"
#include "session/firm_cubit.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The callbacks run long after this call returns. They therefore copy the kind, but only refer to
// the payments area and the app context, which both have to outlive the screen.
PaymentsScreen::Services servicesFor(const PageRequest &r, const PaymentKind &kind)
{
    PaymentsArea &area = r.app.area<PaymentsArea>();
    // The shared pointer is captured by the callback and keeps the cubit alive. The name is read
    // at each call, so a later change is picked up; without a firm or a loaded state it is empty.
    const std::shared_ptr<FirmCubit> firm = r.app.firm();
    PaymentsScreen::Services services;
    services.payments = &area.payments;
    services.bus = &r.app.bus();
    services.dialogs = &r.app.dialogs();
    services.firmName = [firm] {
        return firm && firm->state() ? firm->state()->name : QString();
    };
    // Becomes null when the router is destroyed, and `go` then does nothing.
    QPointer<Router> router = &r.router;
    services.go = [router](const QString &location) {
        if (router)
            router->push(location);
    };
    // The list does not use the dialog's result: it reloads through the payments topic.
    services.openForm = [&area, kind](QWidget *parent, std::optional<Payment> payment) {
        showPaymentForm(parent, area.formDeps(), kind, std::nullopt, std::move(payment));
    };
    // "Send receipt" shows only when the program has a sender. The message is the list's own, which gives a
    // foreign payment's amount in its currency; the server sends the receipt.
    AppContext *app = &r.app;
    // This check decides whether the screen offers the command at all. The callback looks the
    // sender up again when it runs, so it uses the one set at that moment.
    if (app->sharedDialogs().sendMessage) {
        services.sendReceipt = [app](QWidget *parent, const Payment &payment, const QString &message) {
            // Copied because `payment` is a reference for this call only, while `send` is handed
            // on to the dialog.
            const QString id = payment.id;
            SendAction send = [id](IntegrationsRepository &repository, QString channel, QString phone) {
                return repository.sendPayment(id, std::move(channel), std::move(phone));
            };
            if (const auto &open = app->sharedDialogs().sendMessage)
                open(*app, parent, u"Send receipt "_s + payment.number, message, std::nullopt,
                     std::move(send));
        };
    }
    return services;
}

PageSpec pageOf(const PaymentKind &kind, const SidebarEntry &entry, RouteAccess access)
{
    PageSpec spec;
    spec.pattern = kind.route;
    spec.title = kind.label;
    spec.key = pageKeyFixed(kind.type);
    spec.inShell = true;
    spec.access = access;
    spec.sidebar = {entry};
    // The factory keeps just the type and looks the kind up again on each request, so it holds no
    // reference to this function's parameters.
    const QString type = kind.type;
    spec.factory = [type](const PageRequest &r) -> QWidget * {
        const PaymentKind &kind = PaymentKind::of(type);
        return new PaymentsScreen(kind, servicesFor(r, kind));
    };
    return spec;
}

} // namespace

void registerPaymentsPages(PageRegistry &pages)
{
    pages.add(pageOf(PaymentKind::paymentIn(), SidebarEntry {u"Sale"_s, u"receipt"_s, u"Payment-In"_s, 403},
                     RouteAccess::everyone));
    pages.add(pageOf(PaymentKind::paymentOut(),
                     SidebarEntry {u"Purchase & Expense"_s, u"cart"_s, u"Payment-Out"_s, 502},
                     RouteAccess::notSalesman));
}

} // namespace orvane

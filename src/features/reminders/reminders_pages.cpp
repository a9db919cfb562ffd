/*
 * Registers the two reminder pages with their paths, titles, sidebar entries and factories. A
 * factory runs when its page is requested and fills the screen's dependencies from the AppContext.
 * For payments it also wraps the shared payment and send dialogs in callbacks, left empty where
 * the app has no such dialog, so the screen knows which buttons to leave out.
 */
#include "features/reminders/reminders_pages.h"

#include "core/routing/router.h"
#include "data/models/firm_settings.h"
#include "data/repositories/integrations_repository.h"
#include "features/reminders/payment_reminders_screen.h"
#include "features/reminders/reminders_area.h"
#include "features/reminders/service_reminders_screen.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

#include <QPointer>

namespace orvane {

namespace {

// Both entries share one group name and icon; positions 1 and 2 become 801 and 802. An empty
// shownWhen sets no condition.
SidebarEntry remindersLeaf(int position, const char *title,
                           std::function<bool(const FirmSettings &)> shownWhen = {})
{
    return {QStringLiteral("Reminders"),
            QStringLiteral("bell"),
            QString::fromUtf8(title),
            800 + position,
            QString(),
            std::move(shownWhen)};
}

} // namespace

void registerRemindersPages(PageRegistry &pages)
{
    PageSpec payments;
    payments.pattern = QStringLiteral("/payment-reminders");
    payments.title = QStringLiteral("Payment Reminders");
    payments.inShell = true;
    // No condition here: the screen itself handles switched-off reminders with a card that leads
    // to the settings.
    payments.sidebar = {remindersLeaf(1, "Payment Reminders")};
    payments.factory = [](const PageRequest &r) -> QWidget * {
        // The callbacks run after this factory has returned, so they capture the app's address and
        // not the request. The AppContext must therefore outlive the screen.
        AppContext *app = &r.app;
        std::function<void(QWidget *, const QString &)> record;
        if (app->sharedDialogs().paymentForm) {
            record = [app](QWidget *context, const QString &partyId) {
                app->sharedDialogs().paymentForm(*app, context, QStringLiteral("in"), partyId, std::nullopt,
                                                 {});
            };
        }
        // The program's own sending, when it has one: the server sends the reminder for the party and the
        // overdue amount over the chosen channel.
        std::function<void(QWidget *, const PaymentReminder &, const QString &)> send;
        if (app->sharedDialogs().sendMessage) {
            send = [app](QWidget *context, const PaymentReminder &reminder, const QString &message) {
                // Copied out of the reminder, which is only a reference: the action is handed to
                // the dialog and may run after this callback has returned.
                const QString partyId = reminder.partyId;
                const double amount = reminder.overdueAmount;
                SendAction action = [partyId, amount](IntegrationsRepository &repository, QString channel,
                                                      QString phone) {
                    return repository.sendReminder(partyId, amount, std::move(channel), std::move(phone));
                };
                // Looked up again at the click, as the check above only held when the page was
                // built.
                if (const auto &open = app->sharedDialogs().sendMessage)
                    open(*app, context, QStringLiteral("Remind ") + reminder.name, message, reminder.phone,
                         std::move(action));
            };
        }
        // The inner braces fill the ReminderListDeps base in its declared order; then come the
        // screen's own members: firm, go, recordPayment and sendReminder. Reordering either struct
        // means reordering this list.
        return new PaymentRemindersScreen({{app->area<RemindersArea>().utilities, app->bus(), app->dialogs(),
                                            app->session(), app->links(), app->clipboard()},
                                           app->firm(),
                                           r.go,
                                           std::move(record),
                                           std::move(send)});
    };
    pages.add(std::move(payments));

    PageSpec services;
    services.pattern = QStringLiteral("/service-reminders");
    services.title = QStringLiteral("Service Reminders");
    services.inShell = true;
    // Unlike the payments entry, this one depends on the firm's settings and shows only while
    // service reminders are enabled.
    services.sidebar = {remindersLeaf(2, "Service Reminders",
                                      [](const FirmSettings &s) { return s.serviceRemindersEnabled; })};
    services.factory = [](const PageRequest &r) -> QWidget * {
        // The screen keeps the callback, so the router may be gone by the time it is called; the
        // QPointer is then null and nothing happens.
        QPointer<Router> router = &r.router;
        return new ServiceRemindersScreen(
            {{r.app.area<RemindersArea>().utilities, r.app.bus(), r.app.dialogs(), r.app.session(),
              r.app.links(), r.app.clipboard()},
             [router](const QString &l) {
                 if (router)
                     router->push(l);
             }});
    };
    pages.add(std::move(services));
}

} // namespace orvane

/*
 * Registers the two parties pages with their titles, sidebar entries and factories. Each factory
 * takes the shared PartiesArea from the app context and hands the screen the services it needs, so
 * the screens never see the context itself. The payment dialogs are reached through callbacks held
 * by the app context.
 */
#include "features/parties/parties_pages.h"

#include "core/routing/router.h"
#include "data/models/payment_kind.h"
#include "features/parties/parties_area.h"
#include "features/parties/parties_screen.h"
#include "features/parties/party_groups_screen.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

using namespace Qt::StringLiterals;

namespace orvane {

void registerPartiesPages(PageRegistry &pages)
{
    PageSpec parties;
    parties.pattern = u"/parties"_s;
    parties.title = u"Parties"_s;
    parties.key = pageKeyByQuery(u"parties-"_s, u"open"_s);
    parties.inShell = true;
    parties.sidebar = {{u"Parties"_s, u"people"_s, QString(), 200}};
    parties.factory = [](const PageRequest &r) -> QWidget * {
        PartiesArea &area = r.app.area<PartiesArea>();
        // Router and context are kept as pointers of their own, since the callbacks run after the
        // factory has returned and must not refer to the request.
        Router *router = &r.router;
        PartiesScreen::Services services {
            PartyDialogServices {area.parties, &area.accounting, &r.app.auth(), r.app.firm()},
            &r.app.bus(),
            r.app.dialogs(),
            firmNameReader(r.app.firm()),
            [router](const QString &location) { router->push(location); },
        };
        AppContext *app = &r.app;
        // Payments out are recorded by the other roles only: the service refuses them to a salesman.
        const AppUser *user = app->session() ? app->session()->state().currentUser() : nullptr;
        // With no session or no current user, both default kinds stay offered.
        if (user && user->isSalesman())
            services.paymentTypes = QStringList {PaymentKind::paymentIn().type};
        // Both dialogs are needed: one records, the other opens a stored payment. Otherwise the
        // callback stays empty, which the screen reads as "no payments".
        if (app->sharedDialogs().paymentForm && app->sharedDialogs().storedPaymentForm) {
            services.payment = [app](QWidget *context, QString type, std::optional<QString> partyId,
                                     std::optional<QString> paymentId) {
                // A payment id decides alone; type and party are then ignored.
                if (paymentId)
                    app->sharedDialogs().storedPaymentForm(*app, context, *paymentId);
                else
                    app->sharedDialogs().paymentForm(*app, context, type, partyId, std::nullopt, {});
            };
        }
        return new PartiesScreen(std::move(services), r.match.queryValue(u"open"_s));
    };
    pages.add(std::move(parties));

    PageSpec groups;
    groups.pattern = u"/party-groups"_s;
    groups.title = u"Party Groups"_s;
    groups.access = RouteAccess::notSalesman;
    groups.inShell = true;
    groups.sidebar = {
        {u"Utilities"_s, u"wrench"_s, u"Party Groups"_s, 1005, QString(), [](const FirmSettings &s) {
             // This setting governs the sidebar entry only; the access rule above is separate.
             return s.partyGroupsEnabled;
         }}};
    groups.factory = [](const PageRequest &r) -> QWidget * {
        PartiesArea &area = r.app.area<PartiesArea>();
        return new PartyGroupsScreen(area.parties, r.app.bus(), r.app.dialogs(),
                                     firmNameReader(r.app.firm()));
    };
    pages.add(std::move(groups));
}

} // namespace orvane

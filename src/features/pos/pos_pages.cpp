/*
 * Registers the till's route with the page registry as one page spec, whose factory builds the
 * screen for a page request. The factory takes the repositories, the change bus and the navigation
 * callbacks from that request and adds the bank account action by the user's role. It then gives
 * the router a leave check that hands the decision to the screen.
 */
#include "features/pos/pos_pages.h"

#include "core/routing/router.h"
#include "core/sync_cubit.h"
#include "features/pos/pos_area.h"
#include "features/pos/pos_screen.h"
#include "session/auth_bloc.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvane {

void registerPosPages(PageRegistry &pages)
{
    PageSpec pos;
    pos.pattern = u"/pos"_s;
    pos.title = u"POS"_s;
    pos.inShell = true;
    pos.sidebar = {SidebarEntry {u"Sale"_s, u"receipt"_s, u"POS"_s, 400 + 8}};
    pos.factory = [](const PageRequest &r) -> QWidget * {
        PosArea &area = r.app.area<PosArea>();
        Router *router = &r.router;
        // Held weakly, so that the screen's callback does not keep the sync holder alive.
        std::weak_ptr<SyncCubit> sync = r.app.sync();
        PosScreen::Services services {
            area.invoices,
            area.items,
            area.cashBank,
            r.app.bus(),
            [sync] {
                if (auto holder = sync.lock())
                    holder->noteQueued();
            },
            [router](const QString &location) { router->push(location); },
            r.go,
        };
        // Bank accounts are added by the other roles only: the service refuses them to a salesman.
        const AppUser *user = r.app.session() ? r.app.session()->state().currentUser() : nullptr;
        // With no session or no current user the action is offered as well.
        if (!user || !user->isSalesman()) {
            services.addBankAccount = [app = &r.app](QWidget *parent) {
                if (const auto &open = app->sharedDialogs().bankAccountForm)
                    open(*app, parent);
            };
        }
        auto *screen = new PosScreen(std::move(services));
        // The check can outlive the screen: the guarded pointer is then null and leaving goes
        // ahead without a question.
        router->setLeaveCheck([guard = QPointer<PosScreen>(screen)](std::function<void()> leave) {
            if (guard)
                guard->leave(std::move(leave));
            else
                leave();
        });
        return screen;
    };
    pages.add(std::move(pos));
}

} // namespace orvane

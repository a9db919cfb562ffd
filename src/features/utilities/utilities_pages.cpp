/*
 * Registers the six utility pages, giving each a route, a title, an access rule, a sidebar entry
 * and a factory. Nothing is built at registration: a factory runs when its page is requested and
 * takes the repositories from the shared UtilitiesArea and everything else from the PageRequest.
 * Callbacks that outlive the request therefore capture the application, router or services
 * themselves, not the request. Backup & Restore is for admins, the other five use the notSalesman
 * rule.
 */
#include "features/utilities/utilities_pages.h"

#include "core/api_result.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "features/utilities/backup_screen.h"
#include "features/utilities/barcode_generator_screen.h"
#include "features/utilities/barcode_sheet.h"
#include "features/utilities/bulk_update_items_screen.h"
#include "features/utilities/close_year_screen.h"
#include "features/utilities/setup_screen.h"
#include "features/utilities/utilities_area.h"
#include "features/utilities/verify_data_screen.h"
#include "platform/url_opener.h"
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "shared/pdf/rendered_pdf.h"
#include "shell/app_context.h"
#include "shell/company_switch.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"
#include "shell/shared_dialogs.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A page in the shell, listed under Utilities in the sidebar by its title.
PageSpec utilitiesPage(const QString &pattern, const QString &title, RouteAccess access, int position)
{
    PageSpec page;
    page.pattern = pattern;
    page.title = title;
    page.inShell = true;
    page.access = access;
    // The entry's number is the position plus 1000: Set Up My Business passes 1 and gets 1001,
    // Backup & Restore passes 15 and gets 1015.
    page.sidebar = {SidebarEntry {u"Utilities"_s, u"wrench"_s, title, 1000 + position, QString(), {}}};
    return page;
}

} // namespace

void registerUtilitiesPages(PageRegistry &pages)
{
    PageSpec barcode = utilitiesPage(u"/barcode"_s, u"Barcode Generator"_s, RouteAccess::notSalesman, 7);
    barcode.factory = [](const PageRequest &r) -> QWidget * {
        BarcodeGeneratorScreen::Preview preview;
        // Without a shared PDF preview dialog `preview` stays an empty function, and the screen is
        // built with that.
        if (const auto &open = r.app.sharedDialogs().pdfPreview) {
            // The dialog function is copied into the closure, but the application and the router
            // are held by reference, so both must outlive the screen.
            preview = [open, &app = r.app, &router = r.router](QList<BarcodeEntry> entries, bool showPrice) {
                // The sheet is not rendered here: the dialog receives a function that renders it
                // from the entries moved into it.
                open(app, router, u"Barcode Labels"_s, u"/barcode"_s,
                     [entries = std::move(entries), showPrice] {
                         return renderBarcodeSheet(entries, showPrice);
                     });
            };
        }
        return new BarcodeGeneratorScreen(std::make_shared<BarcodeCubit>(r.app.area<UtilitiesArea>().items),
                                          std::move(preview));
    };
    pages.add(std::move(barcode));

    PageSpec backup = utilitiesPage(u"/backup"_s, u"Backup & Restore"_s, RouteAccess::admins, 15);
    // The key is made from the `drive` query value, the same value the factory below hands to the
    // screen.
    backup.key = pageKeyByQuery(u"backup-"_s, u"drive"_s);
    backup.factory = [](const PageRequest &r) -> QWidget * {
        // The link service is captured by its address, because the request `r` belongs to this one
        // call while the screen may open links much later.
        return new BackupScreen(r.app.area<UtilitiesArea>().utilities, r.app.dialogs(), r.app.firm(),
                                r.app.session(), r.match.queryValue(u"drive"_s), r.go,
                                [links = &r.app.links()](const QUrl &url) { return links->open(url); });
    };
    pages.add(std::move(backup));

    PageSpec closeYear =
        utilitiesPage(u"/close-year"_s, u"Close Financial Year"_s, RouteAccess::notSalesman, 11);
    closeYear.factory = [](const PageRequest &r) -> QWidget * {
        UtilitiesArea &area = r.app.area<UtilitiesArea>();
        AppContext *app = &r.app;
        QPointer<Router> router = &r.router;
        // The screen starts with an empty switch callback, since the real one needs the finished
        // screen as its context and is set just below.
        auto *screen = new CloseYearScreen(std::make_shared<CloseYearCubit>(area.utilities, area.firm),
                                           r.app.session(), {});
        // A guarded pointer, so the callback does not keep a bare address of the screen that holds
        // it.
        QPointer<QWidget> context = screen;
        screen->setSwitchToCompany([app, router, context](const QString &firmId) {
            // With the router gone there is nothing to navigate, and the request to switch is
            // dropped.
            if (router)
                switchToCompany(*app, *router, context, firmId);
        });
        return screen;
    };
    pages.add(std::move(closeYear));

    PageSpec verify = utilitiesPage(u"/verify-data"_s, u"Verify My Data"_s, RouteAccess::notSalesman, 10);
    verify.factory = [](const PageRequest &r) -> QWidget * {
        return new VerifyDataScreen(std::make_shared<VerifyCubit>(r.app.area<UtilitiesArea>().utilities));
    };
    pages.add(std::move(verify));

    PageSpec setup = utilitiesPage(u"/setup"_s, u"Set Up My Business"_s, RouteAccess::notSalesman, 1);
    setup.factory = [](const PageRequest &r) -> QWidget * {
        QPointer<Router> router = &r.router;
        // The screen gets two ways to move: `r.go`, and a push made here, which leaves the
        // checklist underneath to come back to.
        return new SetupScreen(r.app.area<UtilitiesArea>().utilities, r.app.bus(), r.go,
                               [router](const QString &location) {
                                   // After the click is over, like every navigation from a page.
                                   QMetaObject::invokeMethod(
                                       router,
                                       [router, location] {
                                           // The pointer is read when the queued call runs, not
                                           // when it was queued.
                                           if (router)
                                               router->push(location);
                                       },
                                       Qt::QueuedConnection);
                               });
    };
    pages.add(std::move(setup));

    PageSpec bulk =
        utilitiesPage(u"/bulk-update-items"_s, u"Bulk Update Items"_s, RouteAccess::notSalesman, 8);
    bulk.factory = [](const PageRequest &r) -> QWidget * {
        UtilitiesArea &area = r.app.area<UtilitiesArea>();
        // The cubit is made anew for each page built, while the items repository is the one the
        // barcode page uses too.
        return new BulkUpdateItemsScreen(
            std::make_shared<BulkUpdateCubit>(area.items, r.app.client(), r.app.bus()));
    };
    pages.add(std::move(bulk));
}

} // namespace orvane

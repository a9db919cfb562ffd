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
#include "session/auth_bloc.h"
#include "shared/notices.h"
#include "shared/pdf/rendered_pdf.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"
#include "shell/shared_dialogs.h"

#include <QDesktopServices>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

SidebarEntry utilitiesLeaf(int position, const QString &title)
{
    return SidebarEntry {u"Utilities"_s, u"wrench"_s, title, 1000 + position, QString(), {}};
}

// Opens another of the user's companies: the session takes the user the server answers for it and the
// router leaves for its start page. A failure is shown over `context` and changes nothing.
QCoro::Task<> switchToCompany(AuthRepository *auth, std::shared_ptr<AuthBloc> session,
                              QPointer<Router> router, QPointer<QWidget> context, QString firmId)
{
    ApiResult<AppUser> user = co_await attempt(auth->switchCompany(std::move(firmId)));
    if (!user) {
        if (context)
            showError(context, user.message());
        co_return;
    }
    if (session)
        session->add(AuthSignedIn {std::move(user.value())});
    if (router)
        router->go(u"/"_s);
}

QCoro::Task<RenderedPdf> renderLabels(QList<BarcodeEntry> entries, bool showPrice)
{
    co_return RenderedPdf {u"barcode-labels.pdf"_s, buildBarcodeSheet(entries, showPrice)};
}

} // namespace

void registerUtilitiesPages(PageRegistry &pages)
{
    PageSpec barcode;
    barcode.pattern = u"/barcode"_s;
    barcode.title = u"Barcode Generator"_s;
    barcode.inShell = true;
    barcode.access = RouteAccess::notSalesman;
    barcode.sidebar = {utilitiesLeaf(7, u"Barcode Generator"_s)};
    barcode.factory = [](const PageRequest &r) -> QWidget * {
        BarcodeGeneratorScreen::Preview preview;
        if (const auto &open = r.app.sharedDialogs().pdfPreview) {
            preview = [open, &app = r.app, &router = r.router](QList<BarcodeEntry> entries, bool showPrice) {
                open(app, router, u"Barcode Labels"_s, u"/barcode"_s,
                     [entries = std::move(entries), showPrice] { return renderLabels(entries, showPrice); });
            };
        }
        return new BarcodeGeneratorScreen(std::make_shared<BarcodeCubit>(r.app.area<UtilitiesArea>().items),
                                          std::move(preview));
    };
    pages.add(std::move(barcode));

    PageSpec backup;
    backup.pattern = u"/backup"_s;
    backup.title = u"Backup & Restore"_s;
    backup.inShell = true;
    backup.access = RouteAccess::admins;
    backup.key = pageKeyByQuery(u"backup-"_s, u"drive"_s);
    backup.sidebar = {utilitiesLeaf(15, u"Backup & Restore"_s)};
    backup.factory = [](const PageRequest &r) -> QWidget * {
        return new BackupScreen(r.app.area<UtilitiesArea>().utilities, r.app.dialogs(), r.app.firm(),
                                r.app.session(), r.match.queryValue(u"drive"_s), r.go,
                                [](const QUrl &url) { return QDesktopServices::openUrl(url); });
    };
    pages.add(std::move(backup));

    PageSpec closeYear;
    closeYear.pattern = u"/close-year"_s;
    closeYear.title = u"Close Financial Year"_s;
    closeYear.inShell = true;
    closeYear.access = RouteAccess::notSalesman;
    closeYear.sidebar = {utilitiesLeaf(11, u"Close Financial Year"_s)};
    closeYear.factory = [](const PageRequest &r) -> QWidget * {
        UtilitiesArea &area = r.app.area<UtilitiesArea>();
        AuthRepository *auth = &r.app.auth();
        std::shared_ptr<AuthBloc> session = r.app.session();
        QPointer<Router> router = &r.router;
        auto *screen =
            new CloseYearScreen(std::make_shared<CloseYearCubit>(area.utilities, area.firm), session, {});
        QPointer<QWidget> context = screen;
        screen->setSwitchToCompany([auth, session, router, context](const QString &firmId) {
            auto task = switchToCompany(auth, session, router, context, firmId);
            Q_UNUSED(task);
        });
        return screen;
    };
    pages.add(std::move(closeYear));

    PageSpec verify;
    verify.pattern = u"/verify-data"_s;
    verify.title = u"Verify My Data"_s;
    verify.inShell = true;
    verify.access = RouteAccess::notSalesman;
    verify.sidebar = {utilitiesLeaf(10, u"Verify My Data"_s)};
    verify.factory = [](const PageRequest &r) -> QWidget * {
        return new VerifyDataScreen(std::make_shared<VerifyCubit>(r.app.area<UtilitiesArea>().utilities));
    };
    pages.add(std::move(verify));

    PageSpec setup;
    setup.pattern = u"/setup"_s;
    setup.title = u"Set Up My Business"_s;
    setup.inShell = true;
    setup.access = RouteAccess::notSalesman;
    setup.sidebar = {utilitiesLeaf(1, u"Set Up My Business"_s)};
    setup.factory = [](const PageRequest &r) -> QWidget * {
        QPointer<Router> router = &r.router;
        return new SetupScreen(r.app.area<UtilitiesArea>().utilities, r.app.bus(), r.go,
                               [router](const QString &location) {
                                   // After the click is over, like every navigation from a page.
                                   QMetaObject::invokeMethod(
                                       router,
                                       [router, location] {
                                           if (router)
                                               router->push(location);
                                       },
                                       Qt::QueuedConnection);
                               });
    };
    pages.add(std::move(setup));

    PageSpec bulk;
    bulk.pattern = u"/bulk-update-items"_s;
    bulk.title = u"Bulk Update Items"_s;
    bulk.inShell = true;
    bulk.access = RouteAccess::notSalesman;
    bulk.sidebar = {utilitiesLeaf(8, u"Bulk Update Items"_s)};
    bulk.factory = [](const PageRequest &r) -> QWidget * {
        UtilitiesArea &area = r.app.area<UtilitiesArea>();
        return new BulkUpdateItemsScreen(
            std::make_shared<BulkUpdateCubit>(area.items, r.app.client(), r.app.bus()));
    };
    pages.add(std::move(bulk));
}

} // namespace orvane

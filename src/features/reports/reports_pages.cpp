/*
 * Registers the two report pages, each with a factory that builds its screen when the page is
 * requested. The list page takes the firm's shared catalogue from the firm holders. The viewer
 * gets a new cubit for the id in its path and a set of services made from the app: dialogs,
 * navigation, firm name and, if there is one, the print preview.
 */
#include "features/reports/reports_pages.h"

#include "features/reports/report_view_screen.h"
#include "features/reports/reports_area.h"
#include "features/reports/reports_screen.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "session/report_catalog_cubit.h"
#include "shell/app_context.h"
#include "shell/firm_holders.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

namespace orvane {

void registerReportsPages(PageRegistry &pages)
{
    PageSpec list;
    list.pattern = QStringLiteral("/reports");
    list.title = QStringLiteral("Reports");
    list.access = RouteAccess::notSalesman;
    list.inShell = true;
    list.sidebar = {{QStringLiteral("Reports"), QStringLiteral("chart"), QString(), 900}};
    list.factory = [](const PageRequest &r) -> QWidget * {
        // The firm's catalogue, the one the sidebar lists (start-up files it with the firm's holders).
        std::shared_ptr<ReportCatalogCubit> catalog;
        if (r.firmHolders) {
            // The maker captures the repository's address rather than the request, and the
            // catalogue is built on that repository, so the area has to outlive both.
            ReportsRepository *reports = &r.app.area<ReportsArea>().reports;
            catalog = r.firmHolders->get<ReportCatalogCubit>([reports] {
                auto made = std::make_shared<ReportCatalogCubit>(*reports);
                // Loading starts here because the screen itself calls load() only after a failure.
                made->load();
                return made;
            });
        }
        // Without firm holders the catalogue is null, which the screen accepts by showing its
        // resting text.
        return new ReportsScreen(std::move(catalog));
    };
    pages.add(std::move(list));

    PageSpec view;
    view.pattern = QStringLiteral("/reports/:id");
    view.title = QStringLiteral("Report");
    view.key = pageKeyById();
    view.access = RouteAccess::notSalesman;
    view.inShell = true;
    view.factory = [](const PageRequest &r) -> QWidget * {
        ReportsArea &area = r.app.area<ReportsArea>();
        // The id comes from the path: "/reports/ledger" opens "ledger".
        auto cubit = std::make_shared<ReportCubit>(area.reports, area.parties, area.cashBank,
                                                   r.match.param(QStringLiteral("id")), &area.items);
        const std::shared_ptr<FirmCubit> firm = r.app.firm();
        const std::shared_ptr<AuthBloc> session = r.app.session();
        // The name is looked up at each call, so an export uses the one valid at that moment: the
        // loaded firm's name first, then the signed-in user's firm name, else an empty string,
        // which the workbook heading leaves out. The lambda shares ownership of both holders.
        ReportViewScreen::Services services {r.app.dialogs(), r.go, [firm, session]() -> QString {
                                                 if (firm && firm->state())
                                                     return firm->state()->name;
                                                 const AppUser *user =
                                                     session ? session->state().currentUser() : nullptr;
                                                 return user ? user->firmName : QString();
                                             }};
        // Left empty when the app offers no preview, which makes the screen hide Print. The opener
        // is copied, but app and router are held by reference and must outlive the screen.
        if (const auto &open = r.app.sharedDialogs().pdfPreview) {
            services.preview = [open, &app = r.app,
                                &router = r.router](QString title, QString backPath,
                                                    std::function<QCoro::Task<RenderedPdf>()> render) {
                open(app, router, std::move(title), std::move(backPath), std::move(render));
            };
        }
        return new ReportViewScreen(std::move(cubit), std::move(services));
    };
    pages.add(std::move(view));
}

} // namespace orvane

/*
 * Registers the company route inside the shell. The factory passes the screen references into the
 * shared CompanyArea, which must therefore outlive it, and supplies both files and dialogs, so the
 * page gets its logo and signature slots.
 */
#include "features/company/company_pages.h"

#include "features/company/company_area.h"
#include "features/company/company_screen.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

namespace orvane {

void registerCompanyPages(PageRegistry &pages)
{
    PageSpec company;
    company.pattern = QStringLiteral("/company");
    company.title = QStringLiteral("Company");
    company.access = RouteAccess::notSalesman;
    company.inShell = true;
    company.factory = [](const PageRequest &r) -> QWidget * {
        CompanyArea &area = r.app.area<CompanyArea>();
        return new CompanyScreen(area.firm, r.app.session(), &area.files, &r.app.dialogs());
    };
    pages.add(std::move(company));
}

} // namespace orvane

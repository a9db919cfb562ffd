/*
 * Builds the one table of pages that the route list, the redirect rules and the main window read.
 * The first call to appPages() fills a local registry, start-up's own page first and then one area
 * after another, and later calls hand out the same object. Callers get it const, so a page has to
 * be added during that first call to be found.
 */
#include "main/startup/app_pages.h"

#include "features/accounting/accounting_pages.h"
#include "features/auth/auth_pages.h"
#include "features/cash_bank/cash_bank_pages.h"
#include "features/company/company_pages.h"
#include "features/dashboard/dashboard_pages.h"
#include "features/expenses/expenses_pages.h"
#include "features/import/import_pages.h"
#include "features/integrations/integrations_pages.h"
#include "features/invoices/invoices_pages.h"
#include "features/items/items_pages.h"
#include "features/keyboard_guide/keyboard_guide_pages.h"
#include "features/loans/loans_pages.h"
#include "features/parties/parties_pages.h"
#include "features/payments/payments_pages.h"
#include "features/platform/platform_pages.h"
#include "features/pos/pos_pages.h"
#include "features/printing/printing_pages.h"
#include "features/reminders/reminders_pages.h"
#include "features/reports/reports_pages.h"
#include "features/settings/settings_pages.h"
#include "features/stock/stock_pages.h"
#include "features/sync/sync_pages.h"
#include "features/tax/tax_pages.h"
#include "features/team/team_pages.h"
#include "features/tracking/tracking_pages.h"
#include "features/utilities/utilities_pages.h"
#include "main/startup/placeholder_page.h"
#include "shell/page_registry.h"

namespace orvane {

namespace {

// The splash page belongs to no area, so it is added here. Its path has to stay equal to the one
// app_redirect.cpp sends a session of unknown status to.
void registerStartupPages(PageRegistry &pages)
{
    PageSpec splash;
    splash.pattern = QStringLiteral("/splash");
    splash.factory = [](const PageRequest &) {
        return makeSplashPage();
    };
    pages.add(std::move(splash));
}

} // namespace

const PageRegistry &appPages()
{
    // The lambda fills the registry while it is still changeable; the language runs it once, even
    // when two threads make the first call together.
    static const PageRegistry pages = [] {
        PageRegistry r;
        // The order of these calls is the order of the table appRoutes() returns.
        registerStartupPages(r);
        registerAuthPages(r);
        registerCompanyPages(r);
        registerTeamPages(r);
        registerItemsPages(r);
        registerStockPages(r);
        registerPartiesPages(r);
        registerPaymentsPages(r);
        registerPlatformPages(r);
        registerSyncPages(r);
        registerAccountingPages(r);
        registerPrintingPages(r);
        registerDashboardPages(r);
        registerReportsPages(r);
        registerTaxPages(r);
        registerCashBankPages(r);
        registerLoansPages(r);
        registerExpensesPages(r);
        registerPosPages(r);
        registerImportPages(r);
        registerInvoicesPages(r);
        registerKeyboardGuidePages(r);
        registerUtilitiesPages(r);
        registerTrackingPages(r);
        registerRemindersPages(r);
        registerIntegrationsPages(r);
        registerSettingsPages(r);
        return r;
    }();
    return pages;
}

} // namespace orvane

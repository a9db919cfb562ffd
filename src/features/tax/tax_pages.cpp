/*
 * Registers the TDS/TCS statements page: its route, title, access rule, sidebar leaf and the
 * factory that builds its screen.
 */
#include "features/tax/tax_pages.h"

#include "data/models/firm_settings.h"
#include "features/tax/tax_area.h"
#include "features/tax/tax_statements_screen.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

namespace orvane {

void registerTaxPages(PageRegistry &pages)
{
    PageSpec tax;
    tax.pattern = QStringLiteral("/tax-statements");
    tax.title = QStringLiteral("TDS / TCS Statements");
    tax.access = RouteAccess::notSalesman;
    tax.inShell = true;
    // The Utilities section: "Utilities", "wrench", from 1000; the twelfth leaf.
    tax.sidebar = {{QStringLiteral("Utilities"), QStringLiteral("wrench"),
                    QStringLiteral("TDS / TCS Statements"), 1012, QString(), [](const FirmSettings &s) {
                        // Either tax being on is enough: a firm with TCS alone still gets the
                        // leaf.
                        return s.tdsEnabled || s.tcsEnabled;
                    }}};
    // The screen gets references to the area's repository and the app's dialogs, so both must
    // outlive it.
    tax.factory = [](const PageRequest &r) -> QWidget * {
        return new TaxStatementsScreen(r.app.area<TaxArea>().statements, r.app.dialogs());
    };
    pages.add(std::move(tax));
}

} // namespace orvane

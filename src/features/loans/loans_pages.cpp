/*
 * Registers the loan accounts page: its address, access rule, sidebar entry and the factory that
 * builds its screen.
 */
#include "features/loans/loans_pages.h"

#include "features/loans/loan_accounts_screen.h"
#include "features/loans/loans_area.h"
#include "session/firm_cubit.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

using namespace Qt::StringLiterals;

namespace orvane {

void registerLoansPages(PageRegistry &pages)
{
    PageSpec loans;
    loans.pattern = u"/loan-accounts"_s;
    loans.title = u"Loan Accounts"_s;
    loans.access = RouteAccess::notSalesman;
    loans.key = pageKeyByQuery(u"loans-"_s, u"open"_s);
    loans.inShell = true;
    loans.sidebar = {SidebarEntry {u"Cash & Bank"_s, u"bank"_s, u"Loan Accounts"_s, 604, QString(), {}}};
    // `area` is a reference to the application's LoansArea, so the screen works on repositories
    // that belong to the area and not to the page. The `open` query name is also used for the page
    // key above and must stay the same in both.
    loans.factory = [](const PageRequest &r) -> QWidget * {
        LoansArea &area = r.app.area<LoansArea>();
        const std::shared_ptr<FirmCubit> firm = r.app.firm();
        return new LoanAccountsScreen(area.loans, area.cashBank, r.app.bus(), r.app.dialogs(),
                                      firmNameReader(firm), nullptr, r.match.queryValue(u"open"_s));
    };
    pages.add(std::move(loans));
}

} // namespace orvane

/*
 * Describes the three accounting routes and adds them to the page registry. Each factory receives
 * a page request, takes the AccountingArea from the app and builds its screen on the area's
 * repositories. Dialogs and the firm name come from the app itself.
 */
#include "features/accounting/accounting_pages.h"

#include "data/models/firm_settings.h"
#include "features/accounting/accounting_area.h"
#include "features/accounting/currencies_screen.h"
#include "features/accounting/journals_screen.h"
#include "features/accounting/ledger_accounts_screen.h"
#include "session/firm_cubit.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The sidebar's accounting section, shown while the firm keeps accounts.
SidebarEntry accountingLeaf(int position, const QString &title)
{
    // The position is added to 700, so Journal Entries gets 701 and Accounts 702. The condition is
    // a function of the settings, so it can be asked again when they change.
    return {u"Accounting"_s, u"book"_s, title, 700 + position, QString(), [](const FirmSettings &s) {
                return s.accountingEnabled;
            }};
}

} // namespace

void registerAccountingPages(PageRegistry &pages)
{
    PageSpec journals;
    journals.pattern = u"/journals"_s;
    journals.title = u"Journal Entries"_s;
    journals.access = RouteAccess::notSalesman;
    journals.inShell = true;
    journals.sidebar = {accountingLeaf(1, u"Journal Entries"_s)};
    journals.factory = [](const PageRequest &r) -> QWidget * {
        AccountingArea &area = r.app.area<AccountingArea>();
        return new JournalsScreen(area.accounting, area.cashBank, r.app.bus(), r.app.dialogs(),
                                  firmNameReader(r.app.firm()));
    };
    // The spec is moved into the registry and must not be read after this.
    pages.add(std::move(journals));

    PageSpec ledgers;
    ledgers.pattern = u"/ledger-accounts"_s;
    ledgers.title = u"Accounts"_s;
    ledgers.access = RouteAccess::notSalesman;
    ledgers.inShell = true;
    ledgers.sidebar = {accountingLeaf(2, u"Accounts"_s)};
    ledgers.factory = [](const PageRequest &r) -> QWidget * {
        return new LedgerAccountsScreen(r.app.area<AccountingArea>().accounting, r.app.bus(), r.app.dialogs(),
                                        firmNameReader(r.app.firm()));
    };
    pages.add(std::move(ledgers));

    // Currencies gets no sidebar entry, so the accountingEnabled condition that the other two
    // carry does not apply to it.
    PageSpec currencies;
    currencies.pattern = u"/currencies"_s;
    currencies.title = u"Currencies"_s;
    currencies.access = RouteAccess::notSalesman;
    currencies.inShell = true;
    currencies.factory = [](const PageRequest &r) -> QWidget * {
        return new CurrenciesScreen(r.app.area<AccountingArea>().accounting, r.app.dialogs(),
                                    firmNameReader(r.app.firm()));
    };
    pages.add(std::move(currencies));
}

} // namespace orvane

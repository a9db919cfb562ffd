/*
 * Registers the three cash and bank pages, each with a route, a title, a sidebar entry and a
 * factory for its screen. Registering builds no screen; each factory call gathers its dependencies
 * anew through depsFor, which draws on the request's app context and the area shared by the pages.
 */
#include "features/cash_bank/cash_bank_pages.h"

#include "core/routing/router.h"
#include "features/cash_bank/bank_accounts_screen.h"
#include "features/cash_bank/cash_bank_area.h"
#include "features/cash_bank/cash_in_hand_screen.h"
#include "features/cash_bank/cheques_screen.h"
#include "session/firm_cubit.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

SidebarEntry cashBankLeaf(int position, const QString &title)
{
    // The position is added to 600, so Cash In Hand at 2 gets 602.
    return {u"Cash & Bank"_s, u"bank"_s, title, 600 + position, QString(), {}};
}

CashBankDeps depsFor(const PageRequest &r)
{
    // Taken by reference: the screens point at this area's repositories, so it has to outlive
    // them.
    CashBankArea &area = r.app.area<CashBankArea>();
    const std::shared_ptr<FirmCubit> firm = r.app.firm();
    MoneyTxnLinks links;
    links.cashBank = &area.cashBank;
    links.payments = &area.payments;
    // A link may be followed after the router has gone; the guarded pointer then makes the push do
    // nothing.
    QPointer<Router> router = &r.router;
    links.push = [router](const QString &location) {
        if (router)
            router->push(location);
    };
    // Both openers are copied as they stand now, and one is empty if the area found no such dialog
    // when it was built.
    links.openPayment = area.openPayment;
    links.openJournal = area.openJournal;
    return CashBankDeps {area.cashBank, r.app.bus(), r.app.dialogs(), firmNameReader(firm), std::move(links)};
}

void addPage(PageRegistry &pages, const QString &pattern, const QString &title, int position,
             std::function<QWidget *(const PageRequest &)> factory)
{
    PageSpec spec;
    spec.pattern = pattern;
    spec.title = title;
    spec.access = RouteAccess::notSalesman;
    spec.inShell = true;
    spec.sidebar = {cashBankLeaf(position, title)};
    spec.factory = std::move(factory);
    pages.add(std::move(spec));
}

} // namespace

void registerCashBankPages(PageRegistry &pages)
{
    addPage(pages, u"/bank-accounts"_s, u"Bank Accounts"_s, 1,
            [](const PageRequest &r) -> QWidget * { return new BankAccountsScreen(depsFor(r)); });
    addPage(pages, u"/cash-in-hand"_s, u"Cash In Hand"_s, 2,
            [](const PageRequest &r) -> QWidget * { return new CashInHandScreen(depsFor(r)); });
    addPage(pages, u"/cheques"_s, u"Cheques"_s, 3,
            [](const PageRequest &r) -> QWidget * { return new ChequesScreen(depsFor(r)); });
}

} // namespace orvane

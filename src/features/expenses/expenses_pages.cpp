/*
 * Registers the four expense routes with the page registry, each as a PageSpec whose factory
 * builds the widget for a PageRequest. The two list pages sit in the shell and have a sidebar
 * entry, while the two form routes set neither and share expenseForm, differing only in the ids
 * they pass. Callbacks that navigate hold the router through a QPointer, so one that runs after
 * the router is gone does nothing.
 */
#include "features/expenses/expenses_pages.h"

#include "core/routing/router.h"
#include "features/expenses/expense_form_screen.h"
#include "features/expenses/expense_items_screen.h"
#include "features/expenses/expenses_area.h"
#include "features/expenses/expenses_screen.h"
#include "session/firm_cubit.h"
#include "shell/app_context.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The position is added to 500, so 3 gives 503 for Expenses and 4 gives 504 for Expense Items
// under the same heading.
SidebarEntry purchaseLeaf(int position, const QString &title)
{
    return {u"Purchase & Expense"_s, u"cart"_s, title, 500 + position, QString(), {}};
}

// With an id the form edits that expense; with none it enters a new one, and categoryId may then
// preset the category. Each caller leaves at least one of the two empty.
QWidget *expenseForm(const PageRequest &r, std::optional<QString> categoryId, std::optional<QString> id)
{
    ExpensesArea &area = r.app.area<ExpensesArea>();
    QPointer<Router> router = &r.router;
    // Back to the page it came from, or to the expenses screen; after the current step, so the page is
    // never deleted inside its own handler.
    auto close = [router] {
        QTimer::singleShot(0, router, [router] {
            if (!router)
                return;
            // A form opened directly by its location may have no page beneath it, and a pop would
            // then have nowhere to return to.
            if (router->canPop())
                router->pop();
            else
                router->go(u"/expenses"_s);
        });
    };
    return new ExpenseFormScreen(ExpenseFormScreen::Deps {area.expenses, area.cashBank, r.app.bus(),
                                                          &area.firm, close, &area.files, area.dialogs},
                                 std::move(categoryId), std::move(id));
}

} // namespace

void registerExpensesPages(PageRegistry &pages)
{
    PageSpec list;
    list.pattern = u"/expenses"_s;
    list.title = u"Expenses"_s;
    list.access = RouteAccess::notSalesman;
    list.inShell = true;
    list.sidebar = {purchaseLeaf(3, u"Expenses"_s)};
    list.factory = [](const PageRequest &r) -> QWidget * {
        ExpensesArea &area = r.app.area<ExpensesArea>();
        QPointer<Router> router = &r.router;
        return new ExpensesScreen(area.expenses, r.app.bus(), r.app.dialogs(), firmNameReader(r.app.firm()),
                                  [router](const QString &location) {
                                      if (router)
                                          router->push(location);
                                  });
    };
    pages.add(std::move(list));

    PageSpec items;
    items.pattern = u"/expense-items"_s;
    items.title = u"Expense Items"_s;
    items.access = RouteAccess::notSalesman;
    items.inShell = true;
    items.sidebar = {purchaseLeaf(4, u"Expense Items"_s)};
    items.factory = [](const PageRequest &r) -> QWidget * {
        ExpensesArea &area = r.app.area<ExpensesArea>();
        // The lambda shares ownership of the cubit and reads the GST setting each time it is
        // called, so the page is not tied to the value at opening.
        const std::shared_ptr<FirmCubit> firm = r.app.firm();
        return new ExpenseItemsScreen(area.expenses, r.app.bus(), r.app.dialogs(),
                                      firmNameReader(r.app.firm()),
                                      [firm] { return settingsOf(firm.get()).gstEnabled; });
    };
    pages.add(std::move(items));

    PageSpec create;
    create.pattern = u"/expenses/new"_s;
    create.title = u"New Expense"_s;
    create.access = RouteAccess::notSalesman;
    create.factory = [](const PageRequest &r) -> QWidget * {
        std::optional<QString> categoryId = r.match.queryValue(u"categoryId"_s);
        // A bare "categoryId=" counts as no category, so the form is not handed an empty id.
        if (categoryId && categoryId->isEmpty())
            categoryId.reset();
        return expenseForm(r, std::move(categoryId), std::nullopt);
    };
    pages.add(std::move(create));

    PageSpec edit;
    edit.pattern = u"/expenses/:id/edit"_s;
    edit.title = u"Edit Expense"_s;
    edit.access = RouteAccess::notSalesman;
    edit.key = pageKeyById();
    edit.factory = [](const PageRequest &r) -> QWidget * {
        return expenseForm(r, std::nullopt, r.match.param(u"id"_s));
    };
    pages.add(std::move(edit));
}

} // namespace orvane

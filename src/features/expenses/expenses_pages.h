#pragma once

namespace orvane {

class PageRegistry;

// "/expenses", "/expense-items" and the expense form at "/expenses/new" (optionally "?categoryId=") and
// "/expenses/:id/edit", for everyone but a salesman.
void registerExpensesPages(PageRegistry &pages);

} // namespace orvane

#pragma once

namespace orvane {

class PageRegistry;

// "/loan-accounts", for everyone but a salesman.
void registerLoansPages(PageRegistry &pages);

} // namespace orvane

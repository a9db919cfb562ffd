#pragma once

namespace orvane {

class PageRegistry;

// "/bank-accounts", "/cash-in-hand" and "/cheques", for everyone but a salesman.
void registerCashBankPages(PageRegistry &pages);

} // namespace orvane

#pragma once

namespace orvane {

class PageRegistry;

// "/journals" (journal entries), "/ledger-accounts" (the firm's own accounts) and "/currencies".
void registerAccountingPages(PageRegistry &pages);

} // namespace orvane

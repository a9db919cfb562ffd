#pragma once

namespace orvane {

class PageRegistry;

// The document lists of the nine kinds.
void registerInvoicesPages(PageRegistry &pages);

} // namespace orvane

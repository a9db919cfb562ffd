#pragma once

namespace orvane {

class PageRegistry;

// "/godowns".
void registerStockPages(PageRegistry &pages);

} // namespace orvane

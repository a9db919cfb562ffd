#pragma once

namespace orvane {

class PageRegistry;

// "/items" with its tabs.
void registerItemsPages(PageRegistry &pages);

} // namespace orvane

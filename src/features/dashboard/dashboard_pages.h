#pragma once

namespace orvane {

class PageRegistry;

// "/": the home page.
void registerDashboardPages(PageRegistry &pages);

} // namespace orvane

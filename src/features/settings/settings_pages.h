#pragma once

namespace orvane {

class PageRegistry;

// "/settings" with its tab, the sidebar's Settings entries, and "/tally/…" leading to the Tally group.
void registerSettingsPages(PageRegistry &pages);

} // namespace orvane

#pragma once

namespace orvane {

class PageRegistry;

// "/team-locations".
void registerTrackingPages(PageRegistry &pages);

} // namespace orvane

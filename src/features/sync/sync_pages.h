#pragma once

namespace orvane {

class PageRegistry;

// "/sync": the offline queue and the last sync.
void registerSyncPages(PageRegistry &pages);

} // namespace orvane

#pragma once

namespace orvane {

class PageRegistry;

// The pages this version does not have yet: their places, titles, access and sidebar entries, with no
// factory, so each shows the placeholder page with its title. A page that gets built moves to its area's
// `<area>_pages.cpp` with a factory.
void registerPendingPages(PageRegistry &pages);

} // namespace orvane

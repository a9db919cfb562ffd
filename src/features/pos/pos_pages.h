#pragma once

namespace orvane {

class PageRegistry;

// The till, "/pos".
void registerPosPages(PageRegistry &pages);

} // namespace orvane

#pragma once

namespace orvane {

class PageRegistry;

// "/keyboard": the keyboard settings and every command's key.
void registerKeyboardGuidePages(PageRegistry &pages);

} // namespace orvane

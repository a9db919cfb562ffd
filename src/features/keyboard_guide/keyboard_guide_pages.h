#pragma once

namespace orvane {

class PageRegistry;

// "/keyboard": the keyboard settings and every command's key; "/keyboard/playbook?topic=": the lessons and
// the shortcut reference.
void registerKeyboardGuidePages(PageRegistry &pages);

} // namespace orvane

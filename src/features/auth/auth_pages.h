#pragma once

namespace orvane {

class PageRegistry;

// "/login", "/master" (the master administrator's sign-in) and "/register".
void registerAuthPages(PageRegistry &pages);

} // namespace orvane

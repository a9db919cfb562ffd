#pragma once

namespace orvane {

class PageRegistry;

// The master administrator's console: "/platform" (the businesses) and "/platform-audit" (the audit log).
void registerPlatformPages(PageRegistry &pages);

} // namespace orvane

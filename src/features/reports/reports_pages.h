#pragma once

namespace orvane {

class PageRegistry;

// "/reports" and "/reports/:id": the report viewer.
void registerReportsPages(PageRegistry &pages);

} // namespace orvane

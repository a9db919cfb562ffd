#pragma once

namespace orvane {

class PageRegistry;

// "/tax-statements": the quarterly TDS/TCS statements.
void registerTaxPages(PageRegistry &pages);

} // namespace orvane

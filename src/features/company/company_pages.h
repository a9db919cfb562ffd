#pragma once

namespace orvane {

class PageRegistry;

// "/company": the company profile.
void registerCompanyPages(PageRegistry &pages);

} // namespace orvane

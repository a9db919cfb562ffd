#pragma once

namespace orvane {

class PageRegistry;

// "/import-items", "/import-parties" and "/export-items".
void registerImportPages(PageRegistry &pages);

} // namespace orvane

#pragma once

namespace orvane {

class PageRegistry;

// "/parties" (with an optional "open" party) and "/party-groups".
void registerPartiesPages(PageRegistry &pages);

} // namespace orvane

/*
 * Declares the call that adds the utility pages to a registry.
 */
#pragma once

namespace orvane {

class PageRegistry;

void registerUtilitiesPages(PageRegistry &pages);

} // namespace orvane

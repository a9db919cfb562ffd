#pragma once

namespace orvane {

class PageRegistry;
struct SharedDialogs;

// "/integrations", "/messages" and "/google-profile" with the sidebar's "Integrations" and "Google Business
// Profile".
void registerIntegrationsPages(PageRegistry &pages);

// The send, e-invoice and payment link dialogs that the document, payment and reminder pages open.
void installIntegrationsDialogs(SharedDialogs &dialogs);

} // namespace orvane

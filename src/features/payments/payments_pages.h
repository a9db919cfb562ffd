#pragma once

namespace orvane {

class PageRegistry;

// "/payment-in" for everyone and "/payment-out" for everyone but a salesman.
void registerPaymentsPages(PageRegistry &pages);

} // namespace orvane

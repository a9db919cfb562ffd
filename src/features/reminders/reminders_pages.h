#pragma once

namespace orvane {

class PageRegistry;

// "/payment-reminders" and "/service-reminders".
void registerRemindersPages(PageRegistry &pages);

} // namespace orvane

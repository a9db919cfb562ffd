#pragma once

namespace orvane {

class PageRegistry;

// "/companies" (the user's companies) and "/users" (the logins of this company).
void registerTeamPages(PageRegistry &pages);

} // namespace orvane

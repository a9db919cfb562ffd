/*
 * Builds the repositories from the app's client and bus; the file dialogs stay the app's own.
 */
#include "features/expenses/expenses_area.h"

#include "shell/app_context.h"

namespace orvane {

ExpensesArea::ExpensesArea(AppContext &app)
    : expenses(app.client(), app.bus())
    , cashBank(app.client(), app.bus())
    , firm(app.client(), app.bus())
    , files(app.client())
    , dialogs(&app.dialogs())
{ }

} // namespace orvane

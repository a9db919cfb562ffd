/*
 * Builds the shared repository from the app's client and change bus.
 */
#include "features/reminders/reminders_area.h"

#include "shell/app_context.h"

namespace orvane {

RemindersArea::RemindersArea(AppContext &app)
    : utilities(app.client(), app.bus())
{ }

} // namespace orvane

#pragma once

namespace orvane {

class AppContext;

// Fills in the dialogs one area owns and other areas open (SharedDialogs), from the owning areas.
void installSharedDialogs(AppContext &app);

} // namespace orvane

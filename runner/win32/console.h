#pragma once

namespace orvane {

// Gives the process a console: the parent's when it was started from one, otherwise a new one when a debugger
// is attached. Started from the desktop, the process has none.
void StartConsole();

// Opens a console of the process's own and points standard output and error at it.
void OpenDebugConsole();

} // namespace orvane

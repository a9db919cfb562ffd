#pragma once

class QWidget;

namespace orvane {

struct AppStart;

// Starts the application: returns the root view at once; the preference store is opened, and the client,
// the repositories, the long-lived holders and the routed root view are created behind it.
QWidget *startApp(const AppStart &start);

} // namespace orvane

#pragma once

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace orvane {

struct AppStart;

// Starts the application: returns the root view at once; the preference store is opened, and the client,
// the repositories, the long-lived holders and the routed root view are created behind it.
QWidget *startApp(const AppStart &start);

// Where the program opens: "/master" (the master administrator's sign-in) when the arguments hold
// "--master", the usual start otherwise. No other argument is read.
QString startLocation(const std::vector<std::string> &arguments);

} // namespace orvane

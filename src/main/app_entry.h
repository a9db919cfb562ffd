#pragma once

#include <string>
#include <vector>

class QWidget;

namespace orvane {

class PlatformServices;

// What the host program hands the application library when it starts it.
struct AppStart
{
    // The command-line arguments as UTF-8 texts, without the program path.
    std::vector<std::string> arguments;
    // The host's registered platform services; they live as long as the host window.
    const PlatformServices *services = nullptr;
};

// The one exported entry point of the application library: builds the root view and returns it for the host
// window to hold (the host owns it from then on), or returns null when the application cannot start.
using AppEntryPoint = QWidget *(*)(const AppStart *start);

// The name under which the application library exports its entry point.
inline constexpr char kAppEntryPointSymbol[] = "orvane_app_entry";

} // namespace orvane

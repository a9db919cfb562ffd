#pragma once

class QWidget;

namespace orvane {

struct AppStart;

// Starts the application inside the host: returns the root view.
QWidget *main(const AppStart &start);

} // namespace orvane

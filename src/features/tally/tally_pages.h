#pragma once

#include <utility>

class QWidget;

namespace orvane {

class AppContext;
class Router;

// The connector's set-up guide and its company list, made for the settings page's two Tally cards
// ("Set up the connector" and "Tally companies"); both null when the program runs without a connector.
std::pair<QWidget *, QWidget *> makeTallyCards(AppContext &app, Router &router);

} // namespace orvane

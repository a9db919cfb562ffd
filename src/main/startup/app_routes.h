#pragma once

#include "core/routing/route.h"

#include <QList>

namespace orvane {

// The program's route table, read from the registered pages (appPages) in the order of registration.
QList<Route> appRoutes();

} // namespace orvane

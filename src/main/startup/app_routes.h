#pragma once

#include "core/routing/route.h"

#include <QList>

namespace orvane {

// The program's route table: the splash and sign-in pages and the full-screen document, receipt and
// expense pages at the top level, then every page of the shell, in declaration order. Route names are the
// patterns except where a pattern serves several pages ("/:kind-list/new" and the like carry the kind).
QList<Route> appRoutes();

} // namespace orvane

#pragma once

#include "core/routing/route.h"

#include <QString>

#include <functional>

namespace orvane {

// Page key rules for page specs: when the page is built again.
using PageKey = std::function<QString(const RouteMatch &)>;

// The ":id" of the location: another id, another page.
PageKey pageKeyById();
// `prefix` and the query value `name` ("null" when absent).
PageKey pageKeyByQuery(const QString &prefix, const QString &name);
// Always `key`: patterns that share one page keep it.
PageKey pageKeyFixed(const QString &key);

} // namespace orvane

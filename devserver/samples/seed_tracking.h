#pragma once

#include <QString>

namespace orvane::devserver {

class Store;

// The demo company's team positions: a shop zone and today's points of the owner and the salesman around
// it, so that the team screen has something to show on a first start.
void seedTracking(Store &store, const QString &firmId, const QString &ownerId, const QString &salesmanId);

} // namespace orvane::devserver

#pragma once

#include <QString>

namespace orvane::devserver {

class Store;

// The demo company's cash and loan records: some cash put into the till and one loan taken, so that the
// cash and loan screens show something on a first start.
void seedCashBank(Store &store, const QString &firmId);

} // namespace orvane::devserver

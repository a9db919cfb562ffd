#pragma once

#include <QString>

namespace orvane::devserver {

class Store;

// The demo company keeps accounts: its sidebar offers journal entries and ledger accounts.
void seedDemoAccounting(Store &store, const QString &firmId);

} // namespace orvane::devserver

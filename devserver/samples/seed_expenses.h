#pragma once

#include <QString>

namespace orvane::devserver {

class Store;

// The demo company's expense categories and one reusable expense item, so that the expense form offers
// something on a first start. No expense is seeded: the cash figures stay those of the other seeds.
void seedExpenses(Store &store, const QString &firmId);

} // namespace orvane::devserver

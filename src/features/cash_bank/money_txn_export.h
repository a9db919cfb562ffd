#pragma once

#include "data/models/money_txn.h"
#include "shared/table_export.h"

#include <QList>

namespace orvane {

// The export of a money list in the list's own order (not the table's sort or search): date, type, name,
// number, mode and the signed amount.
TableExport moneyTxnExport(const QString &title, const QList<MoneyTxn> &txns);

} // namespace orvane

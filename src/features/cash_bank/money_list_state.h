#pragma once

#include "core/change_bus.h"
#include "data/models/bank_account.h"
#include "data/models/money_txn.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The cash-in-hand and cheques screens. A successful load replaces the whole state; other changes touch
// only `status` and `error`, and `error` is never carried over. `errorRev` counts reported failures.
struct MoneyListState
{
    LoadStatus status = LoadStatus::initial;
    double balance = 0; // cash in hand; always 0 for the cheques
    QList<MoneyTxn> txns;
    QList<BankAccount> accounts; // the cheques screen's deposit choices; empty for cash
    std::optional<QString> error;
    int errorRev = 0;

    bool operator==(const MoneyListState &) const = default;
};

} // namespace orvane

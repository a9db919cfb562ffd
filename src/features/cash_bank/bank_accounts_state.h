#pragma once

#include "core/change_bus.h"
#include "data/models/bank_account.h"
#include "data/models/money_txn.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orvane {

// The bank accounts screen: the list, the search, the chosen account and its transactions. `error` is
// never carried over by a change; `errorRev` counts failures so a repeated message shows again.
struct BankAccountsState
{
    LoadStatus status = LoadStatus::initial;
    QList<BankAccount> accounts;
    QString search;
    std::optional<QString> selectedId;
    LoadStatus txnStatus = LoadStatus::initial;
    QList<MoneyTxn> txns;
    std::optional<QString> error;
    int errorRev = 0;

    // The chosen account, or none.
    const BankAccount *selected() const;
    // The accounts whose name holds the trimmed search text, ignoring case; all of them for a blank search.
    QList<BankAccount> visible() const;

    bool operator==(const BankAccountsState &) const = default;
};

struct BankAccountsRequested
{ };
struct BankAccountsSearchChanged
{
    QString text;
};
struct BankAccountSelected
{
    QString id;
};
struct BankAccountDeleted
{
    QString id;
};
struct BankAdjustmentDeleted
{
    QString id;
};

using BankAccountsEvent = std::variant<BankAccountsRequested, BankAccountsSearchChanged, BankAccountSelected,
                                       BankAccountDeleted, BankAdjustmentDeleted>;

} // namespace orvane

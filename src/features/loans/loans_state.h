#pragma once

#include "core/change_bus.h"
#include "data/models/loan.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orvane {

// The loan accounts screen: the list, the chosen loan and its statement. `error` is never carried over by
// a change; `errorRev` counts failures so a repeated message shows again.
struct LoansState
{
    LoadStatus status = LoadStatus::initial;
    QList<LoanAccount> loans;
    std::optional<QString> selectedId;
    LoadStatus txnStatus = LoadStatus::initial;
    QList<LoanTxn> txns;
    std::optional<QString> error;
    int errorRev = 0;

    // The sum of every loan's outstanding balance.
    double totalOutstanding() const;
    const LoanAccount *selected() const;

    bool operator==(const LoansState &) const = default;
};

struct LoansRequested
{ };
struct LoanSelected
{
    QString id;
};
struct LoanDeleted
{
    QString id;
};
struct LoanTxnDeleted
{
    QString id;
};

using LoansEvent = std::variant<LoansRequested, LoanSelected, LoanDeleted, LoanTxnDeleted>;

} // namespace orvane

#pragma once

#include "core/change_bus.h"
#include "data/models/bank_account.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The fund adjustment dialog's state. `error` is never carried over by a change; `errorRev` counts the
// failures so that the same message twice shows twice.
struct AdjustmentFormState
{
    QString kind;
    QString date; // yyyy-MM-dd
    QList<BankAccount> accounts;
    std::optional<QString> bankAccountId;
    std::optional<QString> toBankAccountId;
    std::optional<double> initialAmount; // of the stored adjustment; the dialog writes it as a number text
    QString initialDescription;
    LoadStatus loadStatus = LoadStatus::loading;
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> error;
    int errorRev = 0;

    bool needsBank() const
    {
        return kind != QLatin1String("cash_add") && kind != QLatin1String("cash_reduce");
    }
    bool isTransfer() const { return kind == QLatin1String("bank_to_bank"); }

    bool operator==(const AdjustmentFormState &) const = default;
};

} // namespace orvane

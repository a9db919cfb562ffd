#pragma once

#include "core/change_bus.h"
#include "data/models/bank_account.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The state of the loan account dialog and of the loan transaction dialog. `kind` never changes; `error`
// is never carried over by a change.
struct LoanFormState
{
    QString date; // yyyy-MM-dd
    QString kind = QStringLiteral("payment"); // "payment", "increase" or "charge"
    QList<BankAccount> accounts;
    std::optional<QString> bankAccountId; // none: cash
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> error;

    bool operator==(const LoanFormState &) const = default;
};

} // namespace orvane

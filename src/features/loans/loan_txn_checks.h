#pragma once

#include "data/models/loan.h"

#include <QString>

#include <optional>

namespace orvane {

// The checks of the loan transaction dialog, apart from its widgets.
namespace LoanTxnChecks {

// What a payment may repay at most: the loan's outstanding balance plus, when a payment is being edited,
// that payment's own principal (it is given back before the new figure counts).
double payable(const LoanAccount &loan, const std::optional<LoanTxn> &edited);

// The principal box's message for the kind, or none. A payment's principal and interest may not be
// negative (a negative "payment" would raise the loan), their sum must be above 0 and the principal at most
// `payable`; more loan and a charge must be above 0.
std::optional<QString> principalProblem(const QString &kind, const QString &principalText,
                                        const QString &interestText, double payable);
// The interest box's message (payments only): a number, and not negative.
std::optional<QString> interestProblem(const QString &interestText);

// A typed amount as the checks read it; 0 when empty or unreadable.
double amountOf(const QString &text);

} // namespace LoanTxnChecks

} // namespace orvane

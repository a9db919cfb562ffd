/*
 * Works out from plain texts and figures whether a loan transaction may be saved, returning a
 * message for the box at fault or nothing. Amounts are read leniently by amountOf, so each check
 * tests for unreadable text itself before it trusts a figure.
 */
#include "features/loans/loan_txn_checks.h"

#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane::LoanTxnChecks {

// With 800 outstanding, editing a payment that repaid 200 allows up to 1000; editing a charge
// allows 800.
double payable(const LoanAccount &loan, const std::optional<LoanTxn> &edited)
{
    const double back = edited && edited->kind == u"payment"_s ? edited->principal : 0;
    return loan.balance + back;
}

double amountOf(const QString &text)
{
    return parseNum(text).value_or(0);
}

std::optional<QString> principalProblem(const QString &kind, const QString &principalText,
                                        const QString &interestText, double payableAmount)
{
    if (!principalText.trimmed().isEmpty() && !parseNum(principalText))
        return u"Amount must be a number"_s;
    const double principal = amountOf(principalText);
    if (kind == u"payment"_s) {
        if (principal < 0)
            return u"Amount cannot be negative"_s;
        // Empty principal with 500 interest passes, as an interest-only payment.
        if (principal + amountOf(interestText) <= 0)
            return u"Enter the principal repaid or the interest paid"_s;
        // The half-paisa margin absorbs floating-point rounding: against 1000, 1000.004 passes and
        // 1000.01 is refused.
        if (principal > payableAmount + 0.005)
            return QString(u"Amount cannot be more than the "_s + money(payableAmount) + u" outstanding"_s);
        return std::nullopt;
    }
    if (principal <= 0)
        return u"Amount must be greater than 0"_s;
    return std::nullopt;
}

std::optional<QString> interestProblem(const QString &interestText)
{
    // Interest is optional, so an empty box passes.
    if (interestText.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> interest = parseNum(interestText);
    if (!interest)
        return u"Amount must be a number"_s;
    if (*interest < 0)
        return u"Amount cannot be negative"_s;
    return std::nullopt;
}

} // namespace orvane::LoanTxnChecks

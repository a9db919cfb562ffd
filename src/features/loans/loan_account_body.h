#pragma once

#include <QJsonObject>
#include <QString>

namespace orvane {

// What the loan account dialog's boxes hold.
struct LoanAccountTexts
{
    QString name;
    QString lender;
    QString accountNumber;
    QString openingBalance;
    QString interestRate;
    QString termMonths;
    QString description;
};

// The loan account body without "balanceDate" and "bankAccountId" (the holder adds them): texts trimmed,
// the balance 0 when empty, the rate and the term null when empty.
QJsonObject loanAccountBody(const LoanAccountTexts &texts);

} // namespace orvane

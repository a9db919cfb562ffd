#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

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

// What the loan transaction dialog's boxes hold; the interest box is empty where the kind has none.
struct LoanTxnTexts
{
    QString principal;
    QString interest;
    QString description;
};

// The transaction body for the kind: amounts read as the checks read them (0 when empty), interest only for a
// payment, no account for a charge, the description trimmed.
QJsonObject loanTxnBody(const LoanTxnTexts &texts, const QString &kind, const QString &date,
                        const std::optional<QString> &bankAccountId);

} // namespace orvane

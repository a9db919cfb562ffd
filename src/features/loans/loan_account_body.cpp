/*
 * Turns the texts typed in the loan dialogs into JSON bodies, one for an account and one for a
 * transaction. Nothing is rejected here: a number that cannot be had becomes 0 or null.
 */
#include "features/loans/loan_account_body.h"

#include "features/loans/loan_txn_checks.h"
#include "shared/format.h"

#include <QJsonValue>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

QJsonObject loanAccountBody(const LoanAccountTexts &t)
{
    // Kept optional, so that a rate entered as 0 is sent as 0 and a missing one as null.
    const std::optional<double> rate = parseNum(t.interestRate);
    const std::optional<double> term = parseNum(t.termMonths);
    // The term goes out as a whole number, halves rounded away from zero: 12.5 is sent as 13.
    return QJsonObject {
        {u"name"_s, t.name.trimmed()},
        {u"lender"_s, t.lender.trimmed()},
        {u"accountNumber"_s, t.accountNumber.trimmed()},
        {u"openingBalance"_s, parseNum(t.openingBalance).value_or(0)},
        {u"interestRate"_s, rate ? QJsonValue(*rate) : QJsonValue(QJsonValue::Null)},
        {u"termMonths"_s,
         term ? QJsonValue(static_cast<qint64>(std::llround(*term))) : QJsonValue(QJsonValue::Null)},
        {u"description"_s, t.description.trimmed()},
    };
}

QJsonObject loanTxnBody(const LoanTxnTexts &t, const QString &kind, const QString &date,
                        const std::optional<QString> &bankAccountId)
{
    QJsonObject body {{u"kind"_s, kind}, {u"principal"_s, LoanTxnChecks::amountOf(t.principal)}};
    // Other kinds have no interest key at all, not a zero.
    if (kind == u"payment"_s)
        body.insert(u"interest"_s, LoanTxnChecks::amountOf(t.interest));
    body.insert(u"date"_s, date);
    body.insert(u"bankAccountId"_s,
                kind == u"charge"_s || !bankAccountId ? QJsonValue(QJsonValue::Null)
                                                      : QJsonValue(*bankAccountId));
    body.insert(u"description"_s, t.description.trimmed());
    return body;
}

} // namespace orvane

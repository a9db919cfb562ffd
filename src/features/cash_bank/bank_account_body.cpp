/*
 * Turns the dialog's texts into the JSON request body and supplies the pattern its IFSC box is
 * checked with.
 */
#include "features/cash_bank/bank_account_body.h"

#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

QJsonObject bankAccountBody(const BankAccountTexts &t)
{
    return QJsonObject {
        {u"name"_s, t.name.trimmed()},
        {u"openingBalance"_s, parseNum(t.openingBalance).value_or(0)},
        {u"accountNumber"_s, t.accountNumber.trimmed()},
        {u"ifsc"_s, t.ifsc.trimmed()},
        {u"bankName"_s, t.bankName.trimmed()},
        {u"holderName"_s, t.holderName.trimmed()},
        {u"upiId"_s, t.upiId.trimmed()},
    };
}

// ABCD0123456 matches; ABCD1123456 does not, because its fifth character is not a zero.
QString ifscPattern()
{
    return u"^[A-Za-z]{4}0[A-Za-z0-9]{6}$"_s;
}

} // namespace orvane

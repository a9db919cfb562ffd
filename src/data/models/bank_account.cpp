/*
 * Reads a bank account from JSON and tells whether it has any details worth showing. Details are
 * kept as optionals, so an absent one stays distinct from an empty text, though hasDetails treats
 * both as nothing.
 */
#include "data/models/bank_account.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

BankAccount BankAccount::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    BankAccount r;
    r.id = j.text(u"id"_s);
    r.name = j.text(u"name"_s);
    // A salesman's list carries no balances: absent, they read as 0.
    r.openingBalance = j.numberOr(u"openingBalance"_s, 0);
    r.openingDate = j.text(u"openingDate"_s);
    r.accountNumber = j.optText(u"accountNumber"_s);
    r.ifsc = j.optText(u"ifsc"_s);
    r.bankName = j.optText(u"bankName"_s);
    r.holderName = j.optText(u"holderName"_s);
    r.upiId = j.optText(u"upiId"_s);
    r.balance = j.numberOr(u"balance"_s, 0);
    return r;
}

bool BankAccount::hasDetails() const
{
    // Goes over pointers so that the optionals are not copied. A new detail field must be added to
    // this list to count.
    for (const auto *detail : {&accountNumber, &ifsc, &bankName, &holderName, &upiId}) {
        // has_value comes first, since value() throws on an empty optional.
        if (detail->has_value() && !detail->value().isEmpty())
            return true;
    }
    return false;
}

} // namespace orvane

/*
 * Builds loan accounts and the rows of their statements from the server's JSON. Both factories
 * wrap the object in a JsonReader and copy it key by key into a default-constructed record, using
 * the plain readers for bare members and the opt readers for those held as std::optional.
 */
#include "data/models/loan.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

LoanAccount LoanAccount::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    LoanAccount r;
    r.id = j.text(u"id"_s);
    r.name = j.text(u"name"_s);
    r.lender = j.optText(u"lender"_s);
    r.accountNumber = j.optText(u"accountNumber"_s);
    r.openingBalance = j.number(u"openingBalance"_s);
    r.balanceDate = j.text(u"balanceDate"_s);
    r.bankAccountId = j.optText(u"bankAccountId"_s);
    r.interestRate = j.optNumber(u"interestRate"_s);
    r.termMonths = j.optExactInteger(u"termMonths"_s);
    r.description = j.optText(u"description"_s);
    // The outstanding balance is taken as sent, not worked out here from openingBalance and the
    // statement rows.
    r.balance = j.number(u"balance"_s);
    return r;
}

LoanTxn LoanTxn::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    LoanTxn r;
    r.id = j.optText(u"id"_s);
    r.kind = j.text(u"kind"_s);
    r.type = j.text(u"type"_s);
    r.date = j.text(u"date"_s);
    r.principal = j.number(u"principal"_s);
    r.interest = j.number(u"interest"_s);
    r.total = j.number(u"total"_s);
    r.balance = j.number(u"balance"_s);
    r.bankAccountId = j.optText(u"bankAccountId"_s);
    r.description = j.optText(u"description"_s);
    return r;
}

} // namespace orvane

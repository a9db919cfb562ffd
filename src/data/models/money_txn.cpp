/*
 * Turns the JSON of one statement row into a MoneyTxn and tells from its status alone whether it
 * is an open cheque.
 */
#include "data/models/money_txn.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

MoneyTxn MoneyTxn::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    MoneyTxn r;
    r.source = j.text(u"source"_s);
    r.id = j.text(u"id"_s);
    r.type = j.text(u"type"_s);
    r.name = j.text(u"name"_s);
    r.number = j.optText(u"number"_s);
    r.date = j.text(u"date"_s);
    r.amount = j.number(u"amount"_s);
    r.paymentMode = j.text(u"paymentMode"_s);
    r.bankAccountId = j.optText(u"bankAccountId"_s);
    r.status = j.optText(u"status"_s);
    r.loanAccountId = j.optText(u"loanAccountId"_s);
    return r;
}

bool MoneyTxn::isOpenCheque() const
{
    // An absent status is unequal to every text, so rows without one give false. The comparison is
    // case-sensitive.
    return status == u"open"_s;
}

} // namespace orvane

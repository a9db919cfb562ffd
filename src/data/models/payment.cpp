/*
 * Reads payments, their allocations to documents, and the payments that can be linked to a
 * document. Payment::fromJson is the central step: it fills in values the server may omit from
 * members read earlier, and builds the nested parts and allocations through their own factories.
 */
#include "data/models/payment.h"

#include "data/models/json_reader.h"
#include "data/models/payment_modes.h"

using namespace Qt::StringLiterals;

namespace orvane {

PaymentAllocation PaymentAllocation::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"invoiceId"_s), j.number(u"amount"_s), j.textOr(u"number"_s, QString()),
            j.optText(u"invoiceDate"_s), j.numberOr(u"total"_s, 0)};
}

Payment Payment::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    Payment r;
    r.id = j.text(u"id"_s);
    r.type = j.text(u"type"_s);
    r.number = j.text(u"number"_s);
    r.partyId = j.text(u"partyId"_s);
    r.partyName = j.text(u"partyName"_s);
    r.paymentDate = j.text(u"paymentDate"_s);
    r.amount = j.number(u"amount"_s);
    r.paymentMode = j.text(u"paymentMode"_s);
    r.bankAccountId = j.optText(u"bankAccountId"_s);
    r.linkedAmount = j.numberOr(u"linkedAmount"_s, 0);
    r.currencyCode = j.optText(u"currencyCode"_s);
    r.exchangeRate = j.optNumber(u"exchangeRate"_s);
    // Falls back to r.amount, so amount must be read first: a payment of 500 sent without
    // baseAmount gets 500.
    r.baseAmount = j.numberOr(u"baseAmount"_s, r.amount);
    r.fxGain = j.numberOr(u"fxGain"_s, 0);
    // paymentMode must already be set, because the fallback is built from it: "upi" gives "UPI",
    // and a mode outside the table stands as its own label.
    r.paymentLabel = j.textOr(u"paymentLabel"_s, paymentModeLabel(r.paymentMode).value_or(r.paymentMode));
    r.parts = j.optList<PaymentPart>(u"parts"_s);
    r.allocations = j.optList<PaymentAllocation>(u"allocations"_s);
    r.description = j.optText(u"description"_s);
    return r;
}

LinkablePayment LinkablePayment::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    LinkablePayment r;
    r.paymentId = j.text(u"paymentId"_s);
    r.number = j.text(u"number"_s);
    r.date = j.text(u"date"_s);
    r.amount = j.number(u"amount"_s);
    // Not derivable as amount minus linked, since linked counts this document alone. Of 1000 with
    // 300 linked here and 200 elsewhere, 500 is free, not 700.
    r.free = j.number(u"free"_s);
    r.linked = j.number(u"linked"_s);
    return r;
}

LinkablePayments LinkablePayments::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.number(u"due"_s), j.list<LinkablePayment>(u"payments"_s)};
}

} // namespace orvane

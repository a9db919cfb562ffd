/*
 * Reads one part of a split payment from JSON, leaving bankAccountId and fxAmount optional while
 * mode and amount are plain values.
 */
#include "data/models/payment_part.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

PaymentPart PaymentPart::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    PaymentPart r;
    r.mode = j.text(u"mode"_s);
    r.bankAccountId = j.optText(u"bankAccountId"_s);
    r.amount = j.number(u"amount"_s);
    r.fxAmount = j.optNumber(u"fxAmount"_s);
    return r;
}

} // namespace orvane

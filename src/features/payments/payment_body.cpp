/*
 * Turns the form state and the dialog's typed texts into the JSON object that saves a payment. The
 * amount is read and rounded once, and that one figure serves both as the total sent and as the
 * base for the main mode's share of a split.
 */
#include "features/payments/payment_body.h"

#include "data/models/money.h"
#include "shared/format.h"
#include "shared/split_parts_json.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QJsonValue orNull(const std::optional<QString> &id)
{
    return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

} // namespace

double paymentAmount(const PaymentTexts &texts)
{
    return roundMoney(parseNum(texts.amount).value_or(0));
}

QJsonObject paymentBody(const QString &type, const PaymentFormState &s, const PaymentTexts &texts,
                        bool allocate)
{
    const double amount = paymentAmount(texts);
    QJsonObject body;
    body.insert(u"type"_s, type);
    body.insert(u"number"_s, texts.number.trimmed());
    body.insert(u"partyId"_s, orNull(s.partyId));
    body.insert(u"paymentDate"_s, s.date);
    body.insert(u"amount"_s, amount);
    body.insert(u"paymentMode"_s, s.paymentMode);
    body.insert(u"bankAccountId"_s, orNull(s.bankAccountId));
    // The main mode is handed what the extra parts leave: an amount of 1000 with extras of 300 and
    // 200 gives it 500.
    if (!s.extraParts.isEmpty()) {
        body.insert(u"parts"_s,
                    splitPartsJson(s.paymentMode, s.bankAccountId, roundMoney(amount - s.extraPartsTotal()),
                                   s.extraParts));
    }
    if (s.currencyCode) {
        body.insert(u"currencyCode"_s, *s.currencyCode);
        body.insert(u"exchangeRate"_s, parseNum(s.exchangeRate).value_or(0));
    }
    if (allocate) {
        QJsonArray allocations;
        for (const LinkRow &row : s.links) {
            // Rows that come out at zero or less are left out, yet the array is sent even when it
            // ends up empty.
            const double value = typedMoney(row.amount);
            if (value > 0)
                allocations.append(QJsonObject {{u"invoiceId"_s, row.invoiceId}, {u"amount"_s, value}});
        }
        body.insert(u"allocations"_s, allocations);
    }
    body.insert(u"description"_s, texts.description.trimmed());
    return body;
}

} // namespace orvane

#pragma once

#include "features/payments/payment_form_state.h"

#include <QJsonObject>
#include <QString>

namespace orvane {

// What the payment dialog's own boxes hold; the rest of the form is in the holder's state.
struct PaymentTexts
{
    QString amount;
    QString description;
    QString number;
};

// The amount as the body sends it: read, 0 when unreadable, then with the money rounding.
double paymentAmount(const PaymentTexts &texts);

// The request body of a payment of `type` (the wire's key order), with "allocations" only when `allocate`.
QJsonObject paymentBody(const QString &type, const PaymentFormState &state, const PaymentTexts &texts,
                        bool allocate);

} // namespace orvane

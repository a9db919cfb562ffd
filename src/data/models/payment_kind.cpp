/*
 * Keeps the two payment directions as function-local statics, built on first use and handed out by
 * reference, so callers can hold the reference without copying.
 */
#include "data/models/payment_kind.h"

using namespace Qt::StringLiterals;

namespace orvane {

const PaymentKind &PaymentKind::paymentIn()
{
    static const PaymentKind kind {u"in"_s, u"Payment-In"_s, u"Received"_s, u"/payment-in"_s};
    return kind;
}

const PaymentKind &PaymentKind::paymentOut()
{
    static const PaymentKind kind {u"out"_s, u"Payment-Out"_s, u"Paid"_s, u"/payment-out"_s};
    return kind;
}

const PaymentKind &PaymentKind::of(const QString &type)
{
    // Compares with paymentOut()'s own type, so the wire value "out" is written in one place.
    return type == paymentOut().type ? paymentOut() : paymentIn();
}

} // namespace orvane

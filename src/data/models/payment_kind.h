#pragma once

#include <QString>

namespace orvane {

// The two payment directions. Exactly one row per type; two kinds are the same when their types are equal.
struct PaymentKind
{
    QString type; // wire value of a payment's "type"
    QString label; // name of the direction in titles and lists
    QString paidLabel; // word for the money that moved
    QString route; // base path of the direction's pages

    static const PaymentKind &paymentIn();
    static const PaymentKind &paymentOut();
    // paymentOut for "out"; any other value, the empty text included, gives paymentIn.
    static const PaymentKind &of(const QString &type);

    bool operator==(const PaymentKind &other) const { return type == other.type; }
};

} // namespace orvane

#pragma once

#include "data/models/payment_part.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The part of a payment set against one document.
struct PaymentAllocation
{
    QString invoiceId;
    double amount = 0;
    QString number; // the document's number; empty when not sent
    std::optional<QString> invoiceDate; // yyyy-MM-dd
    double total = 0; // the document's total

    static PaymentAllocation fromJson(const QJsonObject &json);

    bool operator==(const PaymentAllocation &) const = default;
};

// One payment-in or payment-out (see PaymentKind) with its split parts and the documents it was set
// against.
struct Payment
{
    QString id;
    QString type; // "in" or "out"
    QString number;
    QString partyId;
    QString partyName;
    QString paymentDate; // yyyy-MM-dd
    double amount = 0; // in the payment's currency
    QString paymentMode; // mode of the first part
    std::optional<QString> bankAccountId; // of the first part
    double linkedAmount = 0; // already set against documents
    std::optional<QString> currencyCode; // absent for rupees
    std::optional<double> exchangeRate;
    double baseAmount = 0; // value in rupees; "amount" when the server sends none
    double fxGain = 0; // exchange gain, or loss when negative
    QString paymentLabel; // the server's text, else the mode's label, else the mode itself
    QList<PaymentPart> parts; // every part, the first included
    QList<PaymentAllocation> allocations;
    std::optional<QString> description;

    static Payment fromJson(const QJsonObject &json);

    // The part not yet set against any document.
    double unlinkedAmount() const { return amount - linkedAmount; }

    bool operator==(const Payment &) const = default;
};

// One payment offered for linking to a document.
struct LinkablePayment
{
    QString paymentId;
    QString number;
    QString date; // yyyy-MM-dd
    double amount = 0;
    double free = 0; // not yet set against any document
    double linked = 0; // already set against this document

    static LinkablePayment fromJson(const QJsonObject &json);

    bool operator==(const LinkablePayment &) const = default;
};

// What can be linked to one document.
struct LinkablePayments
{
    double due = 0; // the most the linked payments may add up to
    QList<LinkablePayment> payments;

    static LinkablePayments fromJson(const QJsonObject &json);

    bool operator==(const LinkablePayments &) const = default;
};

} // namespace orvane

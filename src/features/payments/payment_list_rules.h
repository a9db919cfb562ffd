#pragma once

#include "data/models/payment.h"
#include "data/models/payment_kind.h"
#include "shared/period_range.h"
#include "shared/table_export.h"

#include <QList>
#include <QString>

namespace orvane {

// What a payment row offers.
enum class PaymentAction { edit, receipt, send, remove };

// One entry of a payment row's "More" menu.
struct PaymentMenuEntry
{
    QString text;
    PaymentAction action;

    bool operator==(const PaymentMenuEntry &) const = default;
};

namespace payment_list {

// The row menu of a payment of `kind`, in order; sending a receipt is offered for payments-in when there is
// a way to send.
QList<PaymentMenuEntry> menuOf(const PaymentKind &kind, bool canSend);

// An amount of the payment in its own currency: money for rupees, the currency code before a foreign amount
// ("USD 100.00").
QString amountText(const Payment &payment, double amount);
// The "Linked to invoices" cell: "-" when nothing is linked, "Fully" when all of it is, else the linked
// amount.
QString linkedText(const Payment &payment);
// The mode's label (Cash, Bank, UPI, Cheque, Card); any other mode as it stands.
QString modeText(const Payment &payment);
// The list's receipt preview route: "/payment-in/7/receipt".
QString receiptRoute(const PaymentKind &kind, const Payment &payment);

// The export of the visible payments: their date, number, party, stored mode, amount and currency.
TableExport exportOf(const PaymentKind &kind, const PeriodRange &range, const QList<Payment> &visible);
// The text offered for sending a payment-in's receipt to its party.
QString sendMessage(const Payment &payment);
// "Delete payment-in" and "Delete receipt 4 of ₹ 500.00 from Asha?".
QString deleteTitle(const PaymentKind &kind);
QString deleteQuestion(const Payment &payment);

} // namespace payment_list

} // namespace orvane

/*
 * Turns payments into the list's menu entries, cell texts, receipt route, export table and
 * messages, keeping no state between calls. The linked cell, the send message and the delete
 * question all format through amountText, so one payment shows one currency throughout. The export
 * leaves amounts unformatted and names the currency in a column of its own.
 */
#include "features/payments/payment_list_rules.h"

#include "core/routing/location.h"
#include "data/models/money.h"
#include "data/models/payment_modes.h"
#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane::payment_list {

QList<PaymentMenuEntry> menuOf(const PaymentKind &kind, bool canSend)
{
    QList<PaymentMenuEntry> out {{u"View/Edit"_s, PaymentAction::edit},
                                 {u"Receipt / Print"_s, PaymentAction::receipt}};
    // Added before Delete so that Delete stays the last entry.
    if (canSend && kind == PaymentKind::paymentIn())
        out << PaymentMenuEntry {u"Send receipt"_s, PaymentAction::send};
    out << PaymentMenuEntry {u"Delete"_s, PaymentAction::remove};
    return out;
}

QString amountText(const Payment &payment, double amount)
{
    if (payment.currencyCode && !payment.currencyCode->isEmpty())
        return moneyIn(*payment.currencyCode, amount);
    return money(amount);
}

QString linkedText(const Payment &payment)
{
    // Tested before the full match, so a payment of 0 with nothing linked reads "-" and not
    // "Fully".
    if (roundMoney(payment.linkedAmount) == 0)
        return u"-"_s;
    // The difference is rounded so that a tiny binary residue still counts as fully linked. With
    // 500 paid, 500 linked gives "Fully" and 200 linked gives the text for 200.
    if (roundMoney(payment.amount - payment.linkedAmount) == 0)
        return u"Fully"_s;
    return amountText(payment, payment.linkedAmount);
}

QString modeText(const Payment &payment)
{
    // A payment taken in parts names each of its modes.
    if (payment.parts.size() > 1) {
        QStringList modes;
        for (const PaymentPart &part : payment.parts)
            modes << part.mode;
        return paymentModesLabel(modes);
    }
    // Reached with no parts or just one; a mode without a label is shown as stored.
    return paymentModeLabel(payment.paymentMode).value_or(payment.paymentMode);
}

QString receiptRoute(const PaymentKind &kind, const Payment &payment)
{
    return Location::withSegments(kind.route, {payment.id, u"receipt"_s});
}

TableExport exportOf(const PaymentKind &kind, const PeriodRange &range, const QList<Payment> &visible)
{
    TableExport out;
    out.title = kind.label;
    out.subtitle = displayDateOr(range.from) + u" to "_s + displayDateOr(range.to);
    out.headers = QStringList {u"Date"_s, u"Number"_s, u"Party"_s, u"Mode"_s, kind.paidLabel, u"Currency"_s};
    for (const Payment &p : visible) {
        // A missing code and an empty one both mean rupees, as in amountText, but the column
        // spells it out as INR.
        const QString currency = p.currencyCode && !p.currencyCode->isEmpty() ? *p.currencyCode : u"INR"_s;
        // Cells must keep the order of the headers above, since they are matched by position
        // alone.
        out.rows << QVariantList {
            displayDateOr(p.paymentDate), p.number, p.partyName, p.paymentMode, p.amount, currency};
    }
    return out;
}

QString sendMessage(const Payment &payment)
{
    return u"Dear "_s + payment.partyName + u", we received "_s + amountText(payment, payment.amount)
        + u" (receipt "_s + payment.number + u"). Thank you!"_s;
}

QString deleteTitle(const PaymentKind &kind)
{
    return u"Delete "_s + kind.label.toLower();
}

QString deleteQuestion(const Payment &payment)
{
    return u"Delete receipt "_s + payment.number + u" of "_s + amountText(payment, payment.amount)
        + u" from "_s + payment.partyName + u"?"_s;
}

} // namespace orvane::payment_list

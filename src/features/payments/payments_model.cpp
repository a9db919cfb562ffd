/*
 * Answers the payments table's questions about a payment, with the Column enum as the common index
 * of every switch. Displayed text and sort values are kept apart, so dates and amounts are ordered
 * by value and not by their formatted text. The payment kind only affects the heading of the
 * amount column.
 */
#include "features/payments/payments_model.h"

#include "features/payments/payment_list_rules.h"
#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

PaymentsModel::PaymentsModel(PaymentKind kind, QObject *parent)
    : RecordTableModel(parent)
    , m_kind(std::move(kind))
{ }

QString PaymentsModel::heading(int column) const
{
    switch (column) {
    case date:
        return u"Date"_s;
    case number:
        return u"Ref. no."_s;
    case party:
        return u"Party Name"_s;
    case amount:
        return m_kind.paidLabel;
    case linked:
        return u"Linked to invoices"_s;
    case mode:
        return u"Payment Type"_s;
    case actions:
        return u"Actions"_s;
    // An empty heading for a column outside the enum's named cells.
    default:
        return {};
    }
}

QString PaymentsModel::display(const Payment &payment, int column) const
{
    switch (column) {
    case date:
        return displayDateOr(payment.paymentDate);
    case number:
        return payment.number;
    case party:
        return payment.partyName;
    case amount:
        return payment_list::amountText(payment, payment.amount);
    case linked:
        return payment_list::linkedText(payment);
    case mode:
        return payment_list::modeText(payment);
    // The actions column ends here too: it has a heading, but its cells hold widgets and no text.
    default:
        return {};
    }
}

QVariant PaymentsModel::sortValue(const Payment &payment, int column) const
{
    switch (column) {
    case date:
        return payment.paymentDate;
    // "9" comes before "10" because both become numbers, and " 12 " counts as 12. "A-7", an empty
    // number or one too large for 64 bits fails to parse and is returned as its original text.
    case number: {
        // A whole number sorts as one; anything else as text.
        bool whole = false;
        const qlonglong value = payment.number.trimmed().toLongLong(&whole);
        return whole ? QVariant(value) : QVariant(payment.number);
    }
    case party:
        return payment.partyName;
    case amount:
        return payment.amount;
    case linked:
        return payment.linkedAmount;
    case mode:
        return payment_list::modeText(payment);
    default:
        return {};
    }
}

QString PaymentsModel::searchText(const Payment &) const
{
    return {}; // the screen's own search box filters
}

QVariant PaymentsModel::key(const Payment &payment) const
{
    return payment.id;
}

bool PaymentsModel::numeric(int column) const
{
    return column == amount || column == linked;
}

bool PaymentsModel::sortable(int column) const
{
    return column != actions;
}

} // namespace orvane

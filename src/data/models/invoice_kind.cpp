/*
 * Keeps the fixed table of document kinds, with their labels, routes and conversion rules, and
 * looks kinds up by type text. Every lookup goes through the one list that all() returns, so the
 * pointers and references handed out point into that shared table and nothing is copied. maybeOf
 * searches it, of adds a fallback to the first row, and convertTargets resolves the type names
 * stored in a row back into rows of the same table.
 */
#include "data/models/invoice_kind.h"

using namespace Qt::StringLiterals;

namespace orvane {

// The list is built on the first call and lives until the program ends; being const, it never
// moves its rows, so addresses of rows stay valid. The sale row must stay first, because of()
// falls back to the first row. The values are positional and must follow the member order of
// InvoiceKind.
const QList<InvoiceKind> &InvoiceKind::all()
{
    // One row per kind: type, list title, label; party, paid, balance, number and short number labels; date
    // label, document title, address label, route; purchase side, non-posting, conversion targets.
    // clang-format off
    static const QList<InvoiceKind> kinds = {
        {u"sale"_s, u"Sale Invoices"_s, u"Sale"_s,
         u"Customer"_s, u"Received"_s, u"Balance"_s, u"Invoice Number"_s, u"Invoice no"_s,
         u"Invoice Date"_s, u"Invoice"_s, u"Bill To"_s, u"/sale-invoices"_s,
         false, false, {}},
        {u"purchase"_s, u"Purchase Bills"_s, u"Purchase"_s,
         u"Party"_s, u"Paid"_s, u"Unpaid"_s, u"Bill Number"_s, u"Bill no"_s,
         u"Bill Date"_s, u"Purchase Bill"_s, u"Bill From"_s, u"/purchase-bills"_s,
         true, false, {}},
        {u"estimate"_s, u"Estimate/Quotation"_s, u"Estimate"_s,
         u"Party"_s, u"Received"_s, u"Balance"_s, u"Ref No."_s, u"Reference no"_s,
         u"Date"_s, u"Estimate"_s, u"Estimate For"_s, u"/estimates"_s,
         false, true, {u"sale"_s, u"sale_order"_s}},
        {u"sale_order"_s, u"Sale Orders"_s, u"Sale Order"_s,
         u"Party"_s, u"Received"_s, u"Balance"_s, u"Order No."_s, u"Order no"_s,
         u"Order Date"_s, u"Sale Order"_s, u"Order From"_s, u"/sale-orders"_s,
         false, true, {u"sale"_s}},
        {u"delivery_challan"_s, u"Delivery Challans"_s, u"Delivery Challan"_s,
         u"Party"_s, u"Received"_s, u"Balance"_s, u"Challan No."_s, u"Challan no"_s,
         u"Challan Date"_s, u"Delivery Challan"_s, u"Delivery To"_s, u"/delivery-challans"_s,
         false, true, {u"sale"_s}},
        {u"proforma"_s, u"Proforma Invoices"_s, u"Proforma Invoice"_s,
         u"Party"_s, u"Received"_s, u"Balance"_s, u"Ref No."_s, u"Reference no"_s,
         u"Date"_s, u"Proforma Invoice"_s, u"Bill To"_s, u"/proforma-invoices"_s,
         false, true, {u"sale"_s}},
        {u"credit_note"_s, u"Sale Return / Credit Note"_s, u"Credit Note"_s,
         u"Customer"_s, u"Paid"_s, u"Balance"_s, u"Return No."_s, u"Return no"_s,
         u"Date"_s, u"Credit Note"_s, u"Return From"_s, u"/credit-notes"_s,
         false, false, {}},
        {u"purchase_order"_s, u"Purchase Orders"_s, u"Purchase Order"_s,
         u"Party"_s, u"Received"_s, u"Balance"_s, u"Order No."_s, u"Order no"_s,
         u"Order Date"_s, u"Purchase Order"_s, u"Order To"_s, u"/purchase-orders"_s,
         true, true, {u"purchase"_s}},
        {u"debit_note"_s, u"Purchase Return / Debit Note"_s, u"Debit Note"_s,
         u"Party"_s, u"Received"_s, u"Balance"_s, u"Return No."_s, u"Return no"_s,
         u"Date"_s, u"Debit Note"_s, u"Return To"_s, u"/debit-notes"_s,
         true, false, {}},
    };
    // clang-format on
    return kinds;
}

// The comparison is exact and case-sensitive: "sale" finds the first row, while "Sale" or an empty
// text gives nullptr.
const InvoiceKind *InvoiceKind::maybeOf(const QString &type)
{
    for (const InvoiceKind &kind : all()) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

// Callers that must tell an unknown type from a real sale document need maybeOf, since the
// fallback here leaves no trace.
const InvoiceKind &InvoiceKind::of(const QString &type)
{
    const InvoiceKind *kind = maybeOf(type);
    return kind ? *kind : all().first();
}

// An estimate gives the sale row, then the sale order row; a kind that converts into nothing gives
// an empty list. Names in convertsTo must match a type in the table, as of() would turn any other
// text into the sale kind.
QList<const InvoiceKind *> InvoiceKind::convertTargets() const
{
    QList<const InvoiceKind *> targets;
    for (const QString &target : convertsTo)
        targets.append(&of(target));
    return targets;
}

} // namespace orvane

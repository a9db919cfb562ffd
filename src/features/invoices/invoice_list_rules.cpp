/*
 * Decides what a row in a document list offers and words the texts that go with it: the menu, the
 * delete dialog, the route to a converted document, the export table and the message to a
 * customer. The functions work from the kind and document handed in and keep nothing between
 * calls, so they can be called in any order. A menu entry only describes a choice by its action,
 * plus the target type for a conversion; carrying it out is left to the caller.
 */
#include "features/invoices/invoice_list_rules.h"

#include "core/routing/location.h"
#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane::invoice_list {

namespace {

QString dateText(const QString &iso)
{
    // A date that displayDate throws on is shown as it was stored, so one bad value does not stop
    // the whole export.
    try {
        return displayDate(iso);
    } catch (...) {
        return iso;
    }
}

} // namespace

bool convertible(const InvoiceKind &kind)
{
    return kind.nonPosting;
}

bool isOpen(const InvoiceSummary &doc)
{
    return doc.status == u"open"_s;
}

bool linksPayments(const InvoiceKind &kind)
{
    const QString &type = kind.type;
    return type == u"sale"_s || type == u"purchase"_s || type == u"credit_note"_s || type == u"debit_note"_s;
}

QList<InvoiceMenuEntry> menuOf(const InvoiceKind &kind, const InvoiceSummary &doc, bool einvoiceEnabled)
{
    // The order of these appends is the order of the menu. The open and converted checks are
    // independent, so a document that meets both gets both sets of entries.
    QList<InvoiceMenuEntry> out;
    if (isOpen(doc)) {
        for (const InvoiceKind *target : kind.convertTargets())
            out << InvoiceMenuEntry {u"Convert to "_s + target->label, InvoiceAction::convert, target->type};
    }
    if (doc.convertedInvoiceId) {
        // A missing type is read as "sale" here and in convertedRoute, so the entry's text and the
        // place it leads to agree.
        const InvoiceKind &converted = InvoiceKind::of(doc.convertedType.value_or(u"sale"_s));
        out << InvoiceMenuEntry {u"Open "_s + converted.label, InvoiceAction::openConverted};
    }
    out << InvoiceMenuEntry {u"View/Edit"_s, InvoiceAction::edit};
    out << InvoiceMenuEntry {u"Preview / Print"_s, InvoiceAction::preview};
    const QString &type = kind.type;
    if (linksPayments(kind) && doc.partyId && !doc.currencyCode)
        out << InvoiceMenuEntry {u"Link payments"_s, InvoiceAction::linkPayments};
    if (type == u"sale"_s) {
        out << InvoiceMenuEntry {u"Send to customer"_s, InvoiceAction::send};
        // A sale with a party and a balance of 0 offers "Send to customer" but no "Payment link".
        if (doc.partyId && doc.balance > 0)
            out << InvoiceMenuEntry {u"Payment link"_s, InvoiceAction::paymentLink};
    }
    if (einvoiceEnabled && (type == u"sale"_s || type == u"credit_note"_s)) {
        out << InvoiceMenuEntry {doc.einvoiceStatus == u"generated"_s ? u"E-invoice / e-way bill ✓"_s
                                                                      : u"E-invoice / e-way bill"_s,
                                 InvoiceAction::einvoice};
    }
    out << InvoiceMenuEntry {u"Delete"_s, InvoiceAction::remove};
    return out;
}

QString deleteTitle(const InvoiceKind &kind)
{
    return u"Delete "_s + kind.label.toLower();
}

QString deleteQuestion(const InvoiceKind &kind, const InvoiceSummary &doc)
{
    const QString label = kind.label.toLower();
    // With the label "Invoice", number "7" and no party the question starts "Delete invoice 7?";
    // without a number it is "Delete this invoice?".
    const QString what =
        doc.number.isEmpty() ? QString(u"this "_s + label) : QString(label + u" "_s + doc.number);
    QString out = u"Delete "_s + what;
    if (!doc.partyName.isEmpty()) // a counter bill has no party
        out += u" for "_s + doc.partyName;
    out += u"?"_s;
    if (!convertible(kind))
        out += u" Stock and party balance will be restored."_s;
    return out;
}

QString convertedRoute(const InvoiceSummary &doc)
{
    const InvoiceKind &converted = InvoiceKind::of(doc.convertedType.value_or(u"sale"_s));
    // Without a converted id this segment would be empty, so call this only for documents that
    // have one, the condition menuOf sets for "Open".
    return Location::withSegments(converted.route, {doc.convertedInvoiceId.value_or(QString()), u"edit"_s});
}

TableExport exportOf(const InvoiceKind &kind, const PeriodRange &range, const QList<InvoiceSummary> &visible)
{
    TableExport out;
    out.title = kind.listTitle;
    out.subtitle = dateText(range.from) + u" to "_s + dateText(range.to);
    // These six headings must stay in the order of the values appended to each row below.
    out.headers =
        QStringList {u"Date"_s, u"Number"_s, u"Party"_s, u"Total"_s, kind.paidLabel, kind.balanceLabel};
    for (const InvoiceSummary &doc : visible) {
        out.rows << QVariantList {
            dateText(doc.invoiceDate), doc.number, doc.partyName, doc.total, doc.paid(), doc.balance};
    }
    return out;
}

QString sendMessage(const InvoiceKind &kind, const InvoiceSummary &doc)
{
    return u"Dear "_s + doc.partyName + u", your "_s + kind.label.toLower() + u" "_s + doc.number + u" for "_s
        + money(doc.total) + u" is ready. Balance due: "_s + money(doc.balance) + u"."_s;
}

} // namespace orvane::invoice_list

#pragma once

#include "data/models/document.h"
#include "data/models/invoice_kind.h"
#include "shared/period_range.h"
#include "shared/table_export.h"

#include <QList>
#include <QString>

namespace orvane {

// What a document row offers.
enum class InvoiceAction {
    convert, // into a new document of another kind
    openConverted, // the document it was converted into
    edit,
    preview,
    linkPayments,
    send,
    einvoice,
    paymentLink,
    remove,
};

// One entry of a document row's "More" menu: the text shown and what the choice does (for a convert, into
// which kind).
struct InvoiceMenuEntry
{
    QString text;
    InvoiceAction action;
    QString target;

    bool operator==(const InvoiceMenuEntry &) const = default;
};

// What the document lists show and offer for a kind; free of widgets so that the rules are tested alone.
namespace invoice_list {

// Whether a document of `kind` is one that converts into others and takes no payments.
bool convertible(const InvoiceKind &kind);
bool isOpen(const InvoiceSummary &doc);
// Whether payments link to documents of the kind (sale, purchase, credit and debit notes).
bool linksPayments(const InvoiceKind &kind);

// The row menu of `doc` on `kind`'s list, in order.
QList<InvoiceMenuEntry> menuOf(const InvoiceKind &kind, const InvoiceSummary &doc, bool einvoiceEnabled);

// The delete dialog's title and question.
QString deleteTitle(const InvoiceKind &kind);
QString deleteQuestion(const InvoiceKind &kind, const InvoiceSummary &doc);

// The route of the editor of the document `doc` was converted into.
QString convertedRoute(const InvoiceSummary &doc);

// The list's export: the visible documents (so the search applies), amounts as plain numbers.
TableExport exportOf(const InvoiceKind &kind, const PeriodRange &range, const QList<InvoiceSummary> &visible);

// The text of "Send to customer".
QString sendMessage(const InvoiceKind &kind, const InvoiceSummary &doc);

} // namespace invoice_list

} // namespace orvane

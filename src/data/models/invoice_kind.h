#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvane {

// One of the nine document kinds. The table holds exactly one row per type, so two kinds are the same
// exactly when their types are equal.
struct InvoiceKind
{
    QString type; // wire value of a document's "type"
    QString listTitle; // heading of the kind's list page
    QString label; // short name in buttons, notices and sentences
    QString partyLabel; // party field and column
    QString paidLabel; // amount paid against the document
    QString balanceLabel; // amount still open
    QString numberLabel; // number field, number line on paper
    QString numberShortLabel; // number heading in list tables
    QString dateLabel; // document date
    QString documentTitle; // title on paper, in the preview and in detail views
    QString addressLabel; // heading of the party address block on paper
    QString route; // base path of the kind's pages
    bool isPurchase = false; // supplier-side document
    bool nonPosting = false; // takes no payment, moves no stock or balance; can be converted
    QStringList convertsTo; // types this kind converts into, in order

    // All nine kinds, in table order.
    static const QList<InvoiceKind> &all();
    // The kind of `type`; any other text gives the sale kind.
    static const InvoiceKind &of(const QString &type);
    // The kind of `type`, or nullptr when the text is not one of the nine types.
    static const InvoiceKind *maybeOf(const QString &type);

    // The kinds named in `convertsTo`, in that order.
    QList<const InvoiceKind *> convertTargets() const;

    bool operator==(const InvoiceKind &other) const { return type == other.type; }
};

} // namespace orvane

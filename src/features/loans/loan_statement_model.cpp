/*
 * Turns each loan transaction into the cells of the statement table, switching on the column for
 * heading, shown text and sort value. Shown text is formatted, while sorting gets the raw values,
 * so amounts compare as numbers. The actions column yields empty text, as its cells hold widgets.
 */
#include "features/loans/loan_statement_model.h"

#include "shared/format.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace orvane {

QString LoanStatementModel::heading(int column) const
{
    switch (column) {
    case type:
        return u"Type"_s;
    case date:
        return u"Date"_s;
    case principal:
        return u"Principal"_s;
    case interest:
        return u"Interest"_s;
    case total:
        return u"Total Amount"_s;
    case balance:
        return u"Balance"_s;
    default:
        return {};
    }
}

QString LoanStatementModel::display(const LoanTxn &txn, int column) const
{
    switch (column) {
    case type:
        return txn.type;
    case date:
        return displayDateOr(txn.date);
    case principal:
        return money(txn.principal);
    case interest:
        return txn.interest == 0 ? u"-"_s : money(txn.interest);
    case total:
        return money(txn.total);
    case balance:
        return money(txn.balance);
    default:
        return {};
    }
}

QVariant LoanStatementModel::sortValue(const LoanTxn &txn, int column) const
{
    switch (column) {
    case type:
        return txn.type;
    case date:
        // The stored yyyy-MM-dd text sorts in date order, which the displayed form need not do.
        return txn.date;
    case principal:
        return txn.principal;
    case interest:
        return txn.interest;
    case total:
        return txn.total;
    case balance:
        return txn.balance;
    default:
        return {};
    }
}

QString LoanStatementModel::searchText(const LoanTxn &txn) const
{
    // Uses the date as displayed, so a search matches what the user sees; amounts are not
    // searched.
    return QString(txn.type + u" "_s + displayDateOr(txn.date));
}

QVariant LoanStatementModel::key(const LoanTxn &txn) const
{
    // A row without an id gets a key from its date, such as "opening/2024-04-01".
    return txn.id ? *txn.id : QString(u"opening/"_s + txn.date);
}

bool LoanStatementModel::numeric(int column) const
{
    // Relies on the enum keeping principal, interest, total and balance next to each other.
    return column >= principal && column <= balance;
}

QVariant LoanStatementModel::extra(const LoanTxn &txn, int column, int role) const
{
    // Green for a payment, red for every other kind.
    if (column == total && role == Qt::ForegroundRole)
        return QColor(txn.kind == u"payment"_s ? 0x2B8A3E : 0xC92A2A);
    return {};
}

} // namespace orvane

#include "features/parties/party_txn_model.h"

#include "shared/badge_tone.h"
#include "shared/format.h"

#include <QBrush>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace { } // namespace

QString PartyTxnModel::heading(int column) const
{
    switch (column) {
    case type:
        return u"Type"_s;
    case number:
        return u"Number"_s;
    case date:
        return u"Date"_s;
    case total:
        return u"Total"_s;
    case balance:
        return u"Balance"_s;
    default:
        return {};
    }
}

QString PartyTxnModel::display(const PartyTxn &txn, int column) const
{
    switch (column) {
    case type:
        return txn.type;
    case number:
        return txn.number && !txn.number->isEmpty() ? *txn.number : u"-"_s;
    case date:
        return displayDateOr(txn.date);
    case total:
        return money(txn.total);
    case balance:
        return money(std::abs(txn.balance));
    default:
        return {};
    }
}

QVariant PartyTxnModel::sortValue(const PartyTxn &txn, int column) const
{
    switch (column) {
    case type:
        return txn.type;
    case number: {
        const QString text = txn.number.value_or(QString());
        bool whole = false;
        const qlonglong value = text.toLongLong(&whole);
        return whole ? QVariant(value) : QVariant(text);
    }
    case date:
        // The opening balance is where the running balance starts, whatever day it is dated (the day the
        // party was made may come after documents entered for earlier days): it sorts as the oldest row.
        // Rows of one day keep the order the balance was kept in.
        return txn.id ? txn.date : u"0000-00-00"_s;
    case total:
        return txn.total;
    case balance:
        return std::abs(txn.balance);
    default:
        return {};
    }
}

QString PartyTxnModel::searchText(const PartyTxn &txn) const
{
    return txn.type + u" "_s + txn.number.value_or(QString()) + u" "_s + displayDateOr(txn.date);
}

QVariant PartyTxnModel::key(const PartyTxn &txn) const
{
    // The opening row has no id; it is the only one without.
    return txn.id.value_or(u"opening"_s);
}

bool PartyTxnModel::numeric(int column) const
{
    return column == total || column == balance;
}

QVariant PartyTxnModel::extra(const PartyTxn &txn, int column, int role) const
{
    if (column == balance && role == Qt::ForegroundRole)
        return QBrush(balanceColor(txn.balance));
    return {};
}

} // namespace orvane

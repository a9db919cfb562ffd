/*
 * Supplies the shared table model with the text, sort values, search text and styling of money
 * rows. What a cell shows and what it sorts by differ for dates and amounts. The columns after the
 * amount have no text here.
 */
#include "features/cash_bank/money_txn_model.h"

#include "shared/format.h"

#include <QColor>
#include <QFont>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

MoneyTxnModel::MoneyTxnModel(std::optional<QString> extraLabel, QObject *parent)
    : RecordTableModel<MoneyTxn>(parent)
    , m_extra(std::move(extraLabel))
{ }

int MoneyTxnModel::columns() const
{
    // The extra column takes index 4 and pushes the actions from 4 to 5.
    return m_extra ? 6 : 5;
}

QString MoneyTxnModel::heading(int column) const
{
    switch (column) {
    case type:
        return u"Type"_s;
    case name:
        return u"Name"_s;
    case date:
        return u"Date"_s;
    case amount:
        return u"Amount"_s;
    default:
        // Without an extra column extraColumn() is -1, which matches no real column, so the
        // actions heading stays empty.
        return column == extraColumn() ? m_extra.value_or(QString()) : QString();
    }
}

QString MoneyTxnModel::display(const MoneyTxn &txn, int column) const
{
    switch (column) {
    case type:
        return txn.type;
    case name:
        return txn.name;
    case date:
        return displayDateOr(txn.date);
    case amount:
        return money(std::abs(txn.amount));
    default:
        return {};
    }
}

QVariant MoneyTxnModel::sortValue(const MoneyTxn &txn, int column) const
{
    switch (column) {
    case type:
    case name:
        return display(txn, column); // text sorts as it reads
    case date:
        // Sorts on the stored text, not on the displayed form.
        return txn.date;
    case amount:
        // The sign counts here: -500 sorts below 200, although the cells show 500 and 200.
        return txn.amount;
    default:
        return {};
    }
}

QString MoneyTxnModel::searchTextOf(const MoneyTxn &txn)
{
    return QString(txn.type + u" "_s + txn.name + u" "_s + displayDateOr(txn.date));
}

QString MoneyTxnModel::searchText(const MoneyTxn &txn) const
{
    return searchTextOf(txn);
}

QVariant MoneyTxnModel::key(const MoneyTxn &txn) const
{
    return QString(txn.source + u"/"_s + txn.id + u"/"_s + txn.type + u"/"_s + QString::number(txn.amount));
}

bool MoneyTxnModel::numeric(int column) const
{
    return column == amount;
}

bool MoneyTxnModel::sortable(int column) const
{
    return column <= amount;
}

QVariant MoneyTxnModel::extra(const MoneyTxn &txn, int column, int role) const
{
    if (column != amount)
        return {};
    // Brings back the sign that display() drops: red below zero, green from zero up.
    if (role == Qt::ForegroundRole)
        return QColor(txn.amount < 0 ? 0xC92A2A : 0x2B8A3E);
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

} // namespace orvane

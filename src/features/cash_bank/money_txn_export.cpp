/*
 * Copies the money rows into a titled table of plain values, one output row for each transaction.
 */
#include "features/cash_bank/money_txn_export.h"

#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

TableExport moneyTxnExport(const QString &title, const QList<MoneyTxn> &txns)
{
    TableExport out;
    out.title = title;
    out.headers = QStringList {u"Date"_s, u"Type"_s, u"Name"_s, u"Number"_s, u"Mode"_s, u"Amount"_s};
    for (const MoneyTxn &txn : txns) {
        QString date;
        // A date that cannot be formatted is exported as stored, so one bad row does not stop the
        // export.
        try {
            date = displayDate(txn.date);
        } catch (...) {
            date = txn.date;
        }
        out.rows << QVariantList {
            date, txn.type, txn.name, txn.number.value_or(QString()), txn.paymentMode, txn.amount};
    }
    return out;
}

} // namespace orvane

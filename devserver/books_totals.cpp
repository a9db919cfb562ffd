#include "books_totals.h"

#include "store.h"

#include <QSqlQuery>

namespace orvane::devserver {

namespace {

// The layout of totals_books and its triggers.
const QByteArray kBooksTotalsLayout = QByteArrayLiteral("1");

// A number of the record's body in whole paise; what is not a number counts as nothing.
QString paiseOf(const QString &row, const char *key)
{
    return QStringLiteral("CAST(ROUND((CASE WHEN json_type(%1.body, '$.%2') IN ('integer', 'real') THEN "
                          "json_extract(%1.body, '$.%2') ELSE 0 END) * 100) AS INTEGER)")
        .arg(row, QLatin1String(key));
}

QString paidIntoBank(const QString &row)
{
    return QStringLiteral("(%1.pay_mode = 'bank' OR %1.pay_mode = 'upi' OR %1.pay_mode = 'card')").arg(row);
}

// The figures a document of the books in `row` posts from, in paise, one row when it is one whose money is
// not read apart. `o` is +1 where the party comes to owe the firm (a sale, a return to a supplier), -1 the
// other way; what was paid with it is settled in cash or the bank account it went to (none when a bank mode
// names no account).
QString figures(const QString &row, const QString &source = {})
{
    return QStringLiteral(
               "SELECT %1.firm_id AS firm, IFNULL(%1.doc_date, '') AS day, IFNULL(%1.party_id, '') AS party, "
               "%1.kind AS kind, CASE WHEN %1.kind = 'sale' OR %1.kind = 'debit_note' THEN 1 ELSE -1 END AS "
               "o, "
               "(%1.kind = 'sale' OR %1.kind = 'credit_note') AS outward, "
               "CAST(ROUND(IFNULL(%1.amount_total, 0) * 100) AS INTEGER) AS total, %2 + %3 + %4 + %5 AS tax, "
               "%6 AS tcs, %7 AS tds, %8 AS loyalty, %9 AS rounding, "
               "CASE WHEN IFNULL(%1.amount_received, 0) > 0 AND NOT (%10 AND IFNULL(%1.pay_bank, '') = '') "
               "THEN "
               "CAST(ROUND(%1.amount_received * 100) AS INTEGER) ELSE 0 END AS settled, "
               "CASE WHEN %10 THEN 'bank:' || %1.pay_bank ELSE 'cash' END AS money%12 "
               "WHERE %1.collection = 'invoices' AND (%1.kind = 'sale' OR %1.kind = 'purchase' OR %1.kind = "
               "'credit_note' OR %1.kind = 'debit_note') AND NOT (%11)")
        .arg(row, paiseOf(row, "cgst"), paiseOf(row, "sgst"), paiseOf(row, "igst"), paiseOf(row, "cess"),
             paiseOf(row, "tcsAmount"), paiseOf(row, "tdsAmount"), paiseOf(row, "loyaltyAmount"),
             paiseOf(row, "roundOff"))
        .arg(paidIntoBank(row), moneyApart(row), source);
}

// The postings of `figures` as (firm, day, account, amount) rows, each amount times `sign`: the party owes
// the total less TDS, loyalty and what was paid; the goods go to sales, purchases or their returns, the tax
// to GST and TCS, the round-off to its own account.
QString postings(const QString &figuresSql, const QString &sign)
{
    return QStringLiteral(
               "SELECT firm, day, account, amount FROM (SELECT d.firm AS firm, d.day AS day, CASE k.n "
               "WHEN 1 THEN 'party:' || d.party "
               "WHEN 2 THEN CASE WHEN d.outward THEN 'gst-out' ELSE 'gst-in' END "
               "WHEN 3 THEN CASE WHEN d.outward THEN 'tcs-out' ELSE 'tcs-in' END "
               "WHEN 4 THEN CASE d.kind WHEN 'sale' THEN 'sales' WHEN 'credit_note' THEN 'sales-returns' "
               "WHEN 'purchase' THEN 'purchases' ELSE 'purchase-returns' END "
               "WHEN 5 THEN 'round-off' "
               "WHEN 6 THEN CASE WHEN d.outward THEN 'tds-in' ELSE 'tds-out' END "
               "WHEN 7 THEN 'loyalty' "
               "ELSE d.money END AS account, %2 * CASE k.n "
               "WHEN 1 THEN d.o * (d.total - d.tds - d.loyalty - d.settled) "
               "WHEN 2 THEN -d.o * d.tax "
               "WHEN 3 THEN -d.o * d.tcs "
               "WHEN 4 THEN -d.o * (d.total - d.tax - d.tcs - d.rounding) "
               "WHEN 5 THEN -d.o * d.rounding "
               "WHEN 6 THEN d.o * d.tds "
               "WHEN 7 THEN d.o * d.loyalty "
               "ELSE d.o * d.settled END AS amount FROM (%1) AS d, (SELECT 1 AS n UNION ALL SELECT 2 UNION "
               "ALL "
               "SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION "
               "ALL "
               "SELECT 8) AS k) WHERE amount <> 0")
        .arg(figuresSql, sign);
}

// The statements of a trigger that add the document in `row` ("NEW" or "OLD") with `sign`.
QString addToBooks(const QString &row, const QString &sign)
{
    return QStringLiteral("INSERT INTO totals_books (firm_id, day, account, amount) ")
        + postings(figures(row), sign)
        + QStringLiteral(
               " ON CONFLICT (firm_id, day, account) DO UPDATE SET amount = amount + excluded.amount; ")
        // An account's day that comes to nothing goes.
        + (sign == QLatin1String("-1")
               ? QStringLiteral(
                     "DELETE FROM totals_books WHERE firm_id = %1.firm_id AND day = IFNULL(%1.doc_date, "
                     "'') AND amount = 0 AND %1.collection = 'invoices'; ")
                     .arg(row)
               : QString());
}

} // namespace

QString moneyApart(const QString &row)
{
    return QStringLiteral("IFNULL(%1.split_parts, 0) > 0 OR (IFNULL(%1.amount_received, 0) > 0 AND "
                          "IFNULL(%1.pay_mode, '') = 'cheque')")
        .arg(row);
}

void keepBooksTotals(Store &store, bool refill)
{
    QSqlQuery parts = store.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                                "('totals_books', 'books_on_insert', 'books_on_delete', "
                                                "'books_on_update')"));
    const bool whole = parts.next() && parts.value(0).toInt() == 4;
    parts.finish();
    if (whole && !refill && store.meta(QStringLiteral("books-totals")) == kBooksTotalsLayout)
        return;
    store.begin();
    try {
        for (const char *trigger : {"books_on_insert", "books_on_delete", "books_on_update"})
            store.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger));
        store.exec(QStringLiteral("DROP TABLE IF EXISTS totals_books"));
        store.exec(
            QStringLiteral("CREATE TABLE totals_books (firm_id TEXT NOT NULL, day TEXT NOT NULL, account "
                           "TEXT NOT NULL, amount INTEGER NOT NULL, PRIMARY KEY (firm_id, day, account)) "
                           "WITHOUT ROWID"));
        store.exec(QStringLiteral("INSERT INTO totals_books SELECT firm, day, account, SUM(amount) FROM (")
                   + postings(figures(QStringLiteral("records"), QStringLiteral(" FROM records")),
                              QStringLiteral("1"))
                   + QStringLiteral(") GROUP BY 1, 2, 3 HAVING SUM(amount) <> 0"));
        store.exec(
            QStringLiteral("CREATE TRIGGER books_on_insert AFTER INSERT ON records WHEN NEW.collection = "
                           "'invoices' BEGIN ")
            + addToBooks(QStringLiteral("NEW"), QStringLiteral("1")) + QStringLiteral(" END"));
        store.exec(
            QStringLiteral("CREATE TRIGGER books_on_delete AFTER DELETE ON records WHEN OLD.collection = "
                           "'invoices' BEGIN ")
            + addToBooks(QStringLiteral("OLD"), QStringLiteral("-1")) + QStringLiteral(" END"));
        store.exec(
            QStringLiteral("CREATE TRIGGER books_on_update AFTER UPDATE ON records WHEN OLD.collection = "
                           "'invoices' OR NEW.collection = 'invoices' BEGIN ")
            + addToBooks(QStringLiteral("OLD"), QStringLiteral("-1"))
            + addToBooks(QStringLiteral("NEW"), QStringLiteral("1")) + QStringLiteral(" END"));
        store.setMeta(QStringLiteral("books-totals"), kBooksTotalsLayout);
        store.commit();
    } catch (...) {
        store.rollback();
        throw;
    }
}

QList<BooksTotal> booksTotals(Store &store, const QString &firmId, const QString &from, const QString &to)
{
    QList<BooksTotal> totals;
    QSqlQuery rows = store.exec(
        QStringLiteral(
            "SELECT account, SUM(CASE WHEN day < ? THEN amount ELSE 0 END), SUM(CASE WHEN day >= ? "
            "AND day <= ? THEN amount ELSE 0 END) FROM totals_books WHERE firm_id = ? GROUP BY "
            "account"),
        {from, from, to, firmId});
    while (rows.next())
        totals.append({rows.value(0).toString(), rows.value(1).toLongLong(), rows.value(2).toLongLong()});
    return totals;
}

} // namespace orvane::devserver

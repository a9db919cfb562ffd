// The running totals, in one list of their kinds: the tables each is kept in, how it is filled from the
// records, and what the triggers on the records run to keep it as each record is written. The books' reads of
// them (BooksTables) that lean on their statements are here too: the books' totals and a party's books, from
// its months' totals and from its index.
#include "store/running_totals.h"

#include "store/books_tables.h"
#include "store/sql_binding.h"
#include "store/store.h"

#include <QSqlQuery>

#include <sqlite3.h>

namespace orvane::devserver {

namespace {

// The layout of the running totals, every kind's together: a database that holds another (or none, as one
// made by a build that kept them under layouts of their own) has them all made and filled again when it
// opens.
const QByteArray kTotalsLayout = QByteArrayLiteral("1");

// What each open document leaves owed: sales and debit notes to the firm, purchases and credit notes by it.
QString owedBy(const QString &row)
{
    return QStringLiteral(
               "CASE %1.kind WHEN 'sale' THEN %1.amount_open WHEN 'debit_note' THEN %1.amount_open "
               "WHEN 'purchase' THEN -%1.amount_open WHEN 'credit_note' THEN -%1.amount_open END")
        .arg(row);
}

// Whether the record in `row` is a document open on the party's account. The kinds are compared one by one:
// a list after IN would have the database build a table of it, and take it down again, on every write of a
// document.
QString openDocument(const QString &row)
{
    return QStringLiteral("%1.collection = 'invoices' AND (%1.kind = 'sale' OR %1.kind = "
                          "'debit_note' OR %1.kind = 'purchase' OR "
                          "%1.kind = 'credit_note') AND %1.amount_open <> 0")
        .arg(row);
}

// The same over the records, when they are read all at once.
const QString kOpenRecords = QStringLiteral("collection = 'invoices' AND kind IN ('sale', 'debit_note', "
                                            "'purchase', 'credit_note') AND amount_open <> 0");

// Whether the document in `row` is a sale with money still owed on it by a party, as the payment reminders
// read them.
QString unpaidSale(const QString &row)
{
    return QStringLiteral("%1.collection = 'invoices' AND %1.kind = 'sale' AND %1.amount_open > 0.005 AND "
                          "%1.party_id IS NOT NULL")
        .arg(row);
}

// Whether the record in `row` moves its party's balance in the books: a sale, a purchase or a return of
// either, or a payment, with a party and a business date.
QString partyBooksEntry(const QString &row)
{
    return QStringLiteral(
               "%1.party_id IS NOT NULL AND %1.doc_date IS NOT NULL AND (%1.collection = 'payments' OR "
               "(%1.collection = 'invoices' AND (%1.kind = 'sale' OR %1.kind = 'purchase' OR %1.kind = "
               "'credit_note' OR %1.kind = 'debit_note')))")
        .arg(row);
}

// What the record in `row` moves its party's balance by: a document what it left unpaid at its saving (its
// total less what was paid with it), owed to the firm for a sale or a debit note and by it otherwise; a
// payment its amount, paid out to the party or received from it.
QString partyBooksMoved(const QString &row)
{
    return QStringLiteral(
               "CASE WHEN %1.collection = 'payments' THEN (CASE WHEN %1.kind = 'out' THEN 1 ELSE -1 END) "
               "* IFNULL(%1.amount_paid, 0) ELSE (CASE WHEN %1.kind = 'sale' OR %1.kind = 'debit_note' "
               "THEN 1 ELSE -1 END) * (IFNULL(%1.amount_total, 0) - IFNULL(%1.amount_paid, 0)) END")
        .arg(row);
}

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
QString bookFigures(const QString &row, const QString &source = {})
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

// The postings of `figuresSql` as (firm, day, account, amount) rows, each amount times `sign`: the party owes
// the total less TDS, loyalty and what was paid; the goods go to sales, purchases or their returns, the tax
// to GST and TCS, the round-off to its own account.
QString bookPostings(const QString &figuresSql, const QString &sign)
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

// A kind of running total: the tables it is kept in; the statements that make them and fill them from the
// records, in order; the statements a trigger runs to add the record in `row` ("NEW" or "OLD") to it with
// `sign` ("1", or "-1" to take it out), each of which asks itself whether the record counts; and the
// statements that take a firm (the one value) out of it.
struct RunningTotal
{
    QStringList tables;
    QStringList make;
    QString (*keep)(const QString &row, const QString &sign);
    QStringList forget;
};

const std::vector<RunningTotal> &kinds()
{
    static const std::vector<RunningTotal> list = {
        // What each party owes on its open documents, or is owed, by who entered them.
        {{QStringLiteral("totals_owed")},
         {QStringLiteral(
              "CREATE TABLE totals_owed (firm_id TEXT NOT NULL, created_by TEXT NOT NULL, party_id "
              "TEXT NOT NULL, owed REAL NOT NULL, PRIMARY KEY (firm_id, created_by, party_id)) "
              "WITHOUT ROWID"),
          QStringLiteral("INSERT INTO totals_owed SELECT firm_id, IFNULL(created_by, ''), party_id, TOTAL(")
              + owedBy(QStringLiteral("records")) + QStringLiteral(") FROM records WHERE ") + kOpenRecords
              + QStringLiteral(" AND party_id IS NOT NULL GROUP BY 1, 2, 3")},
         [](const QString &row, const QString &sign) -> QString {
             return QStringLiteral(
                        "INSERT INTO totals_owed (firm_id, created_by, party_id, owed) SELECT %1.firm_id, "
                        "IFNULL(%1.created_by, ''), %1.party_id, %2 * (%3) WHERE %4 AND %1.party_id IS NOT "
                        "NULL ON CONFLICT (firm_id, created_by, party_id) DO UPDATE SET owed = owed + "
                        "excluded.owed; ")
                 .arg(row, sign, owedBy(row), openDocument(row));
         },
         {QStringLiteral("DELETE FROM totals_owed WHERE firm_id = ?")}},
        // The open documents without a party, by who entered them: what they leave to receive and to pay,
        // and how many.
        {{QStringLiteral("totals_alone")},
         {QStringLiteral(
              "CREATE TABLE totals_alone (firm_id TEXT NOT NULL, created_by TEXT NOT NULL, "
              "receivable REAL NOT NULL, receivers INTEGER NOT NULL, payable REAL NOT NULL, payers "
              "INTEGER NOT NULL, PRIMARY KEY (firm_id, created_by)) WITHOUT ROWID"),
          QStringLiteral(
              "INSERT INTO totals_alone SELECT firm_id, c, TOTAL(CASE WHEN o > 0.005 THEN o END), "
              "COUNT(CASE WHEN o > 0.005 THEN 1 END), TOTAL(CASE WHEN o < -0.005 THEN -o END), "
              "COUNT(CASE WHEN o < -0.005 THEN 1 END) FROM (SELECT firm_id, IFNULL(created_by, '') "
              "AS c, ")
              + owedBy(QStringLiteral("records")) + QStringLiteral(" AS o FROM records WHERE ") + kOpenRecords
              + QStringLiteral(" AND party_id IS NULL) GROUP BY 1, 2")},
         [](const QString &row, const QString &sign) -> QString {
             return QStringLiteral(
                        "INSERT INTO totals_alone (firm_id, created_by, receivable, receivers, payable, "
                        "payers) SELECT %1.firm_id, IFNULL(%1.created_by, ''), %2 * (CASE WHEN o > 0.005 "
                        "THEN "
                        "o ELSE 0 END), %2 * (o > 0.005), %2 * (CASE WHEN o < -0.005 THEN -o ELSE 0 END), %2 "
                        "* (o < -0.005) FROM (SELECT %3 AS o) WHERE %4 AND %1.party_id IS NULL ON CONFLICT "
                        "(firm_id, created_by) DO UPDATE SET receivable = receivable + excluded.receivable, "
                        "receivers = receivers + excluded.receivers, payable = payable + excluded.payable, "
                        "payers = payers + excluded.payers; ")
                 .arg(row, sign, owedBy(row), openDocument(row));
         },
         {QStringLiteral("DELETE FROM totals_alone WHERE firm_id = ?")}},
        // What the documents paid whole in one mode other than a cheque received, by kind, mode and bank
        // account: the cash and bank balances.
        {{QStringLiteral("totals_received")},
         {QStringLiteral("CREATE TABLE totals_received (firm_id TEXT NOT NULL, kind TEXT NOT NULL, pay_mode "
                         "TEXT NOT NULL, pay_bank TEXT NOT NULL, received REAL NOT NULL, PRIMARY KEY "
                         "(firm_id, kind, pay_mode, pay_bank)) WITHOUT ROWID"),
          QStringLiteral("INSERT INTO totals_received SELECT firm_id, kind, IFNULL(pay_mode, ''), "
                         "IFNULL(pay_bank, ''), TOTAL(amount_received) FROM records WHERE collection = "
                         "'invoices' AND kind IS NOT NULL AND split_parts = 0 AND amount_received > 0 AND "
                         "(pay_mode IS NULL OR pay_mode <> 'cheque') GROUP BY 1, 2, 3, 4")},
         [](const QString &row, const QString &sign) -> QString {
             return QStringLiteral(
                        "INSERT INTO totals_received (firm_id, kind, pay_mode, pay_bank, received) SELECT "
                        "%1.firm_id, %1.kind, IFNULL(%1.pay_mode, ''), IFNULL(%1.pay_bank, ''), %2 * "
                        "%1.amount_received WHERE %1.collection = 'invoices' AND %1.kind IS NOT NULL AND "
                        "%1.split_parts = 0 AND %1.amount_received > 0 AND (%1.pay_mode IS NULL OR "
                        "%1.pay_mode <> 'cheque') ON CONFLICT (firm_id, kind, pay_mode, pay_bank) DO UPDATE "
                        "SET received = received + excluded.received; ")
                 .arg(row, sign);
         },
         {QStringLiteral("DELETE FROM totals_received WHERE firm_id = ?")}},
        // The open sales by party, day and due date, with how many there are: the payment reminders read a
        // row a day instead of every open invoice. A day's row that no longer counts an invoice goes.
        {{QStringLiteral("totals_due")},
         {QStringLiteral("CREATE TABLE totals_due (firm_id TEXT NOT NULL, created_by TEXT NOT NULL, party_id "
                         "TEXT NOT NULL, doc_date TEXT NOT NULL, due_date TEXT NOT NULL, open REAL NOT NULL, "
                         "invoices INTEGER NOT NULL, PRIMARY KEY (firm_id, created_by, party_id, doc_date, "
                         "due_date)) WITHOUT ROWID"),
          QStringLiteral("INSERT INTO totals_due SELECT firm_id, IFNULL(created_by, ''), party_id, "
                         "IFNULL(doc_date, ''), IFNULL(due_date, ''), TOTAL(amount_open), COUNT(*) FROM "
                         "records WHERE ")
              + unpaidSale(QStringLiteral("records")) + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5")},
         [](const QString &row, const QString &sign) -> QString {
             return QStringLiteral(
                        "INSERT INTO totals_due (firm_id, created_by, party_id, doc_date, due_date, open, "
                        "invoices) SELECT %1.firm_id, IFNULL(%1.created_by, ''), %1.party_id, "
                        "IFNULL(%1.doc_date, ''), IFNULL(%1.due_date, ''), %2 * %1.amount_open, %2 WHERE %3 "
                        "ON CONFLICT (firm_id, created_by, party_id, doc_date, due_date) DO UPDATE SET open "
                        "= "
                        "open + excluded.open, invoices = invoices + excluded.invoices; ")
                        .arg(row, sign, unpaidSale(row))
                 + (sign == QLatin1String("-1")
                        ? QStringLiteral(
                              "DELETE FROM totals_due WHERE firm_id = %1.firm_id AND created_by = "
                              "IFNULL(%1.created_by, '') AND party_id = %1.party_id AND doc_date = "
                              "IFNULL(%1.doc_date, '') AND due_date = IFNULL(%1.due_date, '') AND invoices = "
                              "0 "
                              "AND %2; ")
                              .arg(row, unpaidSale(row))
                        : QString());
         },
         {QStringLiteral("DELETE FROM totals_due WHERE firm_id = ?")}},
        // What each party's documents and payments moved its balance by, by month of their business date:
        // the balance a statement brings in reads a row a month, and the entries of the month it starts in.
        {{QStringLiteral("totals_party_months")},
         {QStringLiteral("CREATE TABLE totals_party_months (firm_id TEXT NOT NULL, party_id TEXT NOT NULL, "
                         "month TEXT NOT NULL, moved REAL NOT NULL, PRIMARY KEY (firm_id, party_id, month)) "
                         "WITHOUT ROWID"),
          QStringLiteral(
              "INSERT INTO totals_party_months SELECT firm_id, party_id, substr(doc_date, 1, 7), TOTAL(")
              + partyBooksMoved(QStringLiteral("records")) + QStringLiteral(") FROM records WHERE ")
              + partyBooksEntry(QStringLiteral("records")) + QStringLiteral(" GROUP BY 1, 2, 3")},
         [](const QString &row, const QString &sign) -> QString {
             return QStringLiteral(
                        "INSERT INTO totals_party_months (firm_id, party_id, month, moved) SELECT "
                        "%1.firm_id, %1.party_id, substr(%1.doc_date, 1, 7), %2 * (%3) WHERE %4 ON CONFLICT "
                        "(firm_id, party_id, month) DO UPDATE SET moved = moved + excluded.moved; ")
                 .arg(row, sign, partyBooksMoved(row), partyBooksEntry(row));
         },
         {QStringLiteral("DELETE FROM totals_party_months WHERE firm_id = ?")}},
        // Every document and payment of each party, by day and then as written, with what its list of
        // transactions shows of it: the list reads these rows alone, in their order, each a few dozen bytes.
        // Each party of the firm has a number of its own here, so that a row does not carry its names. A
        // record without a business date is kept under the empty text, which sorts before every date as
        // nothing does, and reads back as that same empty text.
        {{QStringLiteral("party_keys"), QStringLiteral("party_entries")},
         {QStringLiteral("CREATE TABLE party_keys (key INTEGER PRIMARY KEY, firm_id TEXT NOT NULL, party_id "
                         "TEXT NOT NULL, UNIQUE (firm_id, party_id))"),
          QStringLiteral(
              "CREATE TABLE party_entries (party INTEGER NOT NULL, doc_date TEXT NOT NULL, seq "
              "INTEGER NOT NULL, payment INTEGER NOT NULL, kind TEXT, amount_total REAL, "
              "amount_paid REAL, number_text TEXT, id TEXT NOT NULL, PRIMARY KEY (party, doc_date, "
              "seq)) WITHOUT ROWID"),
          QStringLiteral("INSERT INTO party_keys (firm_id, party_id) SELECT DISTINCT firm_id, party_id FROM "
                         "records WHERE party_id IS NOT NULL AND collection IN ('invoices', 'payments')"),
          QStringLiteral("INSERT INTO party_entries SELECT k.key, IFNULL(r.doc_date, ''), r.seq, "
                         "r.collection = 'payments', r.kind, r.amount_total, r.amount_paid, r.number_text, "
                         "r.id FROM records r JOIN party_keys k ON k.firm_id = r.firm_id AND k.party_id = "
                         "r.party_id WHERE r.collection IN ('invoices', 'payments')")},
         [](const QString &row, const QString &sign) -> QString {
             if (sign == QLatin1String("-1"))
                 return QStringLiteral(
                            "DELETE FROM party_entries WHERE party = (SELECT key FROM party_keys WHERE "
                            "firm_id = %1.firm_id AND party_id = %1.party_id) AND doc_date = "
                            "IFNULL(%1.doc_date, '') AND seq = %1.seq; ")
                     .arg(row);
             return QStringLiteral(
                        "INSERT INTO party_keys (firm_id, party_id) SELECT %1.firm_id, %1.party_id WHERE "
                        "%1.party_id IS NOT NULL AND (%1.collection = 'invoices' OR %1.collection = "
                        "'payments') ON CONFLICT (firm_id, party_id) DO NOTHING; INSERT INTO party_entries "
                        "SELECT key, IFNULL(%1.doc_date, ''), %1.seq, %1.collection = 'payments', %1.kind, "
                        "%1.amount_total, %1.amount_paid, %1.number_text, %1.id FROM party_keys WHERE "
                        "firm_id = %1.firm_id AND party_id = %1.party_id AND (%1.collection = 'invoices' OR "
                        "%1.collection = 'payments'); ")
                 .arg(row);
         },
         {QStringLiteral(
              "DELETE FROM party_entries WHERE party IN (SELECT key FROM party_keys WHERE firm_id = ?)"),
          QStringLiteral("DELETE FROM party_keys WHERE firm_id = ?")}},
        // What the documents paid whole in one mode other than a cheque (or not paid with at all) post to
        // each account of the books, by day: the statements of the books read a row per account and day
        // instead of every document. The documents whose money is read apart (moneyApart) are left out. An
        // account's day that comes to nothing goes.
        {{QStringLiteral("totals_books")},
         {QStringLiteral("CREATE TABLE totals_books (firm_id TEXT NOT NULL, day TEXT NOT NULL, account TEXT "
                         "NOT NULL, amount INTEGER NOT NULL, PRIMARY KEY (firm_id, day, account)) WITHOUT "
                         "ROWID"),
          QStringLiteral("INSERT INTO totals_books SELECT firm, day, account, SUM(amount) FROM (")
              + bookPostings(bookFigures(QStringLiteral("records"), QStringLiteral(" FROM records")),
                             QStringLiteral("1"))
              + QStringLiteral(") GROUP BY 1, 2, 3 HAVING SUM(amount) <> 0")},
         [](const QString &row, const QString &sign) -> QString {
             return QStringLiteral("INSERT INTO totals_books (firm_id, day, account, amount) ")
                 + bookPostings(bookFigures(row), sign)
                 + QStringLiteral(" ON CONFLICT (firm_id, day, account) DO UPDATE SET amount = amount + "
                                  "excluded.amount; ")
                 + (sign == QLatin1String("-1")
                        ? QStringLiteral("DELETE FROM totals_books WHERE firm_id = %1.firm_id AND day = "
                                         "IFNULL(%1.doc_date, '') AND amount = 0 AND %1.collection = "
                                         "'invoices'; ")
                              .arg(row)
                        : QString());
         },
         {QStringLiteral("DELETE FROM totals_books WHERE firm_id = ?")}},
    };
    return list;
}

// The triggers that keep every kind; only documents and payments count in any of them.
const char *const kTotalsTriggers[] = {"running_totals_on_insert", "running_totals_on_delete",
                                       "running_totals_on_update"};
// Those of the builds that kept the totals in two groups, each under a layout of its own.
const char *const kRetiredTotalsTriggers[] = {"totals_on_insert", "totals_on_delete", "totals_on_update",
                                              "books_on_insert",  "books_on_delete",  "books_on_update"};

// The statements of every kind that add the record in `row` with `sign`.
QString keepEveryTotal(const QString &row, const QString &sign)
{
    QString statements;
    for (const RunningTotal &kind : kinds())
        statements += kind.keep(row, sign);
    return statements;
}

} // namespace

QStringList runningTotalTables()
{
    QStringList tables;
    for (const RunningTotal &kind : kinds())
        tables += kind.tables;
    return tables;
}

// The running totals' own statements on the store's connection.
class RunningTotalsSql : public StoreJob
{
public:
    using StoreJob::exec;
    using StoreJob::StoreJob;
};

void keepRunningTotals(Store &store, bool refill)
{
    RunningTotalsSql sql(store);
    const QStringList tables = runningTotalTables();
    QStringList parts = tables;
    for (const char *trigger : kTotalsTriggers)
        parts.append(QLatin1String(trigger));
    QSqlQuery present =
        sql.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN (")
                     + QStringLiteral("?, ").repeated(parts.size() - 1) + QStringLiteral("?)"),
                 QVariantList(parts.cbegin(), parts.cend()));
    const bool whole = present.next() && present.value(0).toInt() == parts.size();
    present.finish();
    if (whole && !refill && store.meta(QStringLiteral("running-totals")) == kTotalsLayout)
        return;
    store.begin();
    try {
        for (const char *trigger : kTotalsTriggers)
            sql.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger));
        for (const char *trigger : kRetiredTotalsTriggers)
            sql.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger));
        for (const QString &table : tables)
            sql.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        for (const RunningTotal &kind : kinds()) {
            for (const QString &statement : kind.make)
                sql.exec(statement);
        }
        const QString kept = QStringLiteral("'invoices' OR %1.collection = 'payments'");
        sql.exec(QStringLiteral("CREATE TRIGGER running_totals_on_insert AFTER INSERT ON records WHEN "
                                "NEW.collection = ")
                 + kept.arg(QStringLiteral("NEW")) + QStringLiteral(" BEGIN ")
                 + keepEveryTotal(QStringLiteral("NEW"), QStringLiteral("1")) + QStringLiteral("END"));
        sql.exec(QStringLiteral("CREATE TRIGGER running_totals_on_delete AFTER DELETE ON records WHEN "
                                "OLD.collection = ")
                 + kept.arg(QStringLiteral("OLD")) + QStringLiteral(" BEGIN ")
                 + keepEveryTotal(QStringLiteral("OLD"), QStringLiteral("-1")) + QStringLiteral("END"));
        sql.exec(QStringLiteral("CREATE TRIGGER running_totals_on_update AFTER UPDATE ON records WHEN "
                                "OLD.collection = ")
                 + kept.arg(QStringLiteral("OLD")) + QStringLiteral(" OR NEW.collection = ")
                 + kept.arg(QStringLiteral("NEW")) + QStringLiteral(" BEGIN ")
                 + keepEveryTotal(QStringLiteral("OLD"), QStringLiteral("-1"))
                 + keepEveryTotal(QStringLiteral("NEW"), QStringLiteral("1")) + QStringLiteral("END"));
        sql.exec(QStringLiteral("DELETE FROM meta WHERE key IN ('records-totals', 'books-totals')"));
        store.setMeta(QStringLiteral("running-totals"), kTotalsLayout);
        store.commit();
    } catch (...) {
        store.rollback();
        throw;
    }
}

void forgetRunningTotals(Store &store, const QString &firmId)
{
    RunningTotalsSql sql(store);
    for (const RunningTotal &kind : kinds()) {
        for (const QString &statement : kind.forget)
            sql.exec(statement, {firmId});
    }
}

QString moneyApart(const QString &row)
{
    return QStringLiteral("IFNULL(%1.split_parts, 0) > 0 OR (IFNULL(%1.amount_received, 0) > 0 AND "
                          "IFNULL(%1.pay_mode, '') = 'cheque')")
        .arg(row);
}

QList<BooksTables::BooksTotal> BooksTables::booksTotals(const QString &firmId, const QString &from,
                                                        const QString &to)
{
    QList<BooksTotal> totals;
    QSqlQuery rows =
        exec(QStringLiteral(
                 "SELECT account, SUM(CASE WHEN day < ? THEN amount ELSE 0 END), SUM(CASE WHEN day >= ? "
                 "AND day <= ? THEN amount ELSE 0 END) FROM totals_books WHERE firm_id = ? GROUP BY "
                 "account"),
             {from, from, to, firmId});
    while (rows.next())
        totals.append({rows.value(0).toString(), rows.value(1).toLongLong(), rows.value(2).toLongLong()});
    return totals;
}

double BooksTables::partyMovedBefore(const QString &firmId, const QString &partyId, const QString &date)
{
    // The months before the date's month from their totals, and that month's days before it from the index of
    // the entries: a text sorts before the month ("yyyy-MM") exactly when its first seven characters do.
    static const QString inMonth = []() -> QString {
        const QString entries =
            QStringLiteral("SELECT ") + partyBooksMoved(QStringLiteral("records"))
            + QStringLiteral(
                " AS m FROM records INDEXED BY records_party_books WHERE firm_id = ?1 AND collection "
                "= '%1' AND party_id = ?2 AND doc_date >= substr(?3, 1, 7) AND doc_date < ?3");
        return QStringLiteral("SELECT (SELECT TOTAL(moved) FROM totals_party_months WHERE firm_id = ?1 AND "
                              "party_id = ?2 AND month < substr(?3, 1, 7)) + (SELECT TOTAL(m) FROM (")
            + entries.arg(QStringLiteral("invoices"))
            + QStringLiteral(" AND kind IN ('sale', 'purchase', 'credit_note', 'debit_note') UNION ALL ")
            + entries.arg(QStringLiteral("payments")) + QStringLiteral("))");
    }();
    double moved = 0;
    runStatement(inMonth, {firmId, partyId, date},
                 [&moved](sqlite3_stmt *statement) { moved = sqlite3_column_double(statement, 0); });
    return moved;
}

void BooksTables::partyEntries(const QString &firmId, const QString &partyId, const QStringList &kindsLeftOut,
                               const std::function<void(const PartyEntry &)> &entry)
{
    QString sql = QStringLiteral(
        "SELECT doc_date, payment, id, kind, number_text, amount_total, amount_paid FROM party_entries WHERE "
        "party = (SELECT key FROM party_keys WHERE firm_id = ? AND party_id = ?)");
    if (!kindsLeftOut.isEmpty()) {
        QStringList quoted;
        for (const QString &kind : kindsLeftOut)
            quoted.append(QLatin1Char('\'') + QString(kind).replace(QLatin1Char('\''), QStringLiteral("''"))
                          + QLatin1Char('\''));
        sql += QStringLiteral(" AND kind NOT IN (") + quoted.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    sql += QStringLiteral(" ORDER BY doc_date, seq");
    // The service's own texts (the day, the id, the kind) hold no NUL: each is read with one call.
    const auto utf8 = [](sqlite3_stmt *row, int column) {
        return QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(row, column)));
    };
    runStatement(sql, {firmId, partyId}, [&](sqlite3_stmt *row) {
        PartyEntry read;
        read.kind = utf8(row, 3);
        read.total = sqlite3_column_double(row, 5);
        read.paid = sqlite3_column_double(row, 6);
        read.payment = sqlite3_column_int(row, 1) != 0;
        read.date = utf8(row, 0);
        read.id = utf8(row, 2);
        if (const unsigned char *number = sqlite3_column_text(row, 4))
            read.number =
                QByteArrayView(reinterpret_cast<const char *>(number), sqlite3_column_bytes(row, 4));
        entry(read);
    });
}

std::vector<BooksTables::PartyBooksEntry>
BooksTables::partyBooks(const QString &firmId, const QString &partyId, const QString &from, const QString &to)
{
    // The documents and the payments each come in the index's order, by day and then as written, and are
    // merged here: a sort of their union would hold every row before giving the first.
    const auto read = [&](bool payments) {
        static const QString sql = QStringLiteral(
            "SELECT doc_date, kind, IFNULL(amount_total, 0), IFNULL(amount_paid, 0), IFNULL(number_text, '') "
            "FROM "
            "records INDEXED BY records_party_books WHERE firm_id = ? AND collection = ? AND party_id = ? "
            "AND "
            "doc_date >= ? AND doc_date <= ? AND (collection = 'payments' OR kind IN ('sale', 'purchase', "
            "'credit_note', 'debit_note')) ORDER BY doc_date, seq");
        std::vector<PartyBooksEntry> entries;
        runStatement(
            sql,
            {firmId, payments ? QStringLiteral("payments") : QStringLiteral("invoices"), partyId, from, to},
            [&entries, payments](sqlite3_stmt *statement) {
                entries.push_back({storage::columnText(statement, 0), payments,
                                   storage::columnText(statement, 1), sqlite3_column_double(statement, 2),
                                   sqlite3_column_double(statement, 3), storage::columnText(statement, 4)});
            });
        return entries;
    };
    std::vector<PartyBooksEntry> documents = read(false);
    std::vector<PartyBooksEntry> payments = read(true);
    std::vector<PartyBooksEntry> merged;
    merged.reserve(documents.size() + payments.size());
    auto document = documents.begin();
    auto payment = payments.begin();
    while (document != documents.end() || payment != payments.end()) {
        if (payment == payments.end() || (document != documents.end() && document->date <= payment->date))
            merged.push_back(std::move(*document++));
        else
            merged.push_back(std::move(*payment++));
    }
    return merged;
}

} // namespace orvane::devserver

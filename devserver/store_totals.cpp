// The documents' running totals, kept by triggers on every write of a record, and a party's books read
// from them and from its index.
#include "sql_binding.h"
#include "store.h"

#include <sqlite3.h>

namespace orvane::devserver {

namespace {

// The layout of the documents' running totals (Store::createTotals).
const QByteArray kTotalsLayout = QByteArrayLiteral("5");

// What an open document leaves owed: sales and debit notes to the firm, purchases and credit notes by it.
QString owedBy(const QString &row)
{
    return QStringLiteral(
               "CASE %1.kind WHEN 'sale' THEN %1.amount_open WHEN 'debit_note' THEN %1.amount_open "
               "WHEN 'purchase' THEN -%1.amount_open WHEN 'credit_note' THEN -%1.amount_open END")
        .arg(row);
}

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

// The statement that adds the record in `row` ("NEW") to its party's entries (`sign` 1), or takes it out of
// them
// ("OLD", -1). A record without a business date is kept under the empty text, which sorts before every date
// as nothing does, and reads back as that same empty text.
QString partyEntry(const QString &row, const QString &sign)
{
    if (sign == QLatin1String("-1"))
        return QStringLiteral(
                   " DELETE FROM party_entries WHERE party = (SELECT key FROM party_keys WHERE firm_id = "
                   "%1.firm_id AND party_id = %1.party_id) AND doc_date = IFNULL(%1.doc_date, '') AND seq = "
                   "%1.seq;")
            .arg(row);
    return QStringLiteral(
               " INSERT INTO party_keys (firm_id, party_id) SELECT %1.firm_id, %1.party_id WHERE "
               "%1.party_id IS NOT NULL AND (%1.collection = 'invoices' OR %1.collection = 'payments') ON "
               "CONFLICT (firm_id, party_id) DO NOTHING; INSERT INTO party_entries SELECT key, "
               "IFNULL(%1.doc_date, ''), %1.seq, %1.collection = 'payments', %1.kind, %1.amount_total, "
               "%1.amount_paid, %1.number_text, %1.id FROM party_keys WHERE firm_id = %1.firm_id AND "
               "party_id "
               "= %1.party_id AND (%1.collection = 'invoices' OR %1.collection = 'payments');")
        .arg(row);
}

// The statements that add the record in `row` ("NEW" or "OLD") to the running totals with `sign`.
QString addToTotals(const QString &row, const QString &sign)
{
    // The kinds compared one by one: a list after IN would have the database build a table of it, and take it
    // down again, on every write of a document.
    const QString open = QStringLiteral("%1.collection = 'invoices' AND (%1.kind = 'sale' OR %1.kind = "
                                        "'debit_note' OR %1.kind = 'purchase' OR "
                                        "%1.kind = 'credit_note') AND %1.amount_open <> 0")
                             .arg(row);
    return QStringLiteral(
               "INSERT INTO totals_owed (firm_id, created_by, party_id, owed) SELECT %1.firm_id, "
               "IFNULL(%1.created_by, ''), %1.party_id, %2 * (%3) WHERE %4 AND %1.party_id IS NOT NULL "
               "ON CONFLICT (firm_id, created_by, party_id) DO UPDATE SET owed = owed + excluded.owed; "
               "INSERT INTO totals_alone (firm_id, created_by, receivable, receivers, payable, payers) "
               "SELECT "
               "%1.firm_id, IFNULL(%1.created_by, ''), %2 * (CASE WHEN o > 0.005 THEN o ELSE 0 END), "
               "%2 * (o > 0.005), %2 * (CASE WHEN o < -0.005 THEN -o ELSE 0 END), %2 * (o < -0.005) FROM "
               "(SELECT %3 AS o) WHERE %4 AND %1.party_id IS NULL ON CONFLICT (firm_id, created_by) DO "
               "UPDATE "
               "SET receivable = receivable + excluded.receivable, receivers = receivers + "
               "excluded.receivers, "
               "payable = payable + excluded.payable, payers = payers + excluded.payers; "
               "INSERT INTO totals_received (firm_id, kind, pay_mode, pay_bank, received) SELECT %1.firm_id, "
               "%1.kind, IFNULL(%1.pay_mode, ''), IFNULL(%1.pay_bank, ''), %2 * %1.amount_received WHERE "
               "%1.collection = 'invoices' AND %1.kind IS NOT NULL AND %1.split_parts = 0 AND "
               "%1.amount_received > 0 AND (%1.pay_mode IS NULL OR %1.pay_mode <> 'cheque') ON CONFLICT "
               "(firm_id, kind, pay_mode, pay_bank) DO UPDATE SET received = received + excluded.received; "
               "INSERT INTO totals_due (firm_id, created_by, party_id, doc_date, due_date, open, invoices) "
               "SELECT "
               "%1.firm_id, IFNULL(%1.created_by, ''), %1.party_id, IFNULL(%1.doc_date, ''), "
               "IFNULL(%1.due_date, ''), %2 * %1.amount_open, %2 WHERE %5 ON CONFLICT (firm_id, created_by, "
               "party_id, doc_date, due_date) DO UPDATE SET open = open + excluded.open, invoices = invoices "
               "+ "
               "excluded.invoices; "
               "INSERT INTO totals_party_months (firm_id, party_id, month, moved) SELECT %1.firm_id, "
               "%1.party_id, substr(%1.doc_date, 1, 7), %2 * (%6) WHERE %7 ON CONFLICT (firm_id, party_id, "
               "month) DO UPDATE SET moved = moved + excluded.moved;")
               .arg(row, sign, owedBy(row), open, unpaidSale(row), partyBooksMoved(row), partyBooksEntry(row))
        // A day's row that no longer counts an invoice goes.
        + (sign == QLatin1String("-1")
               ? QStringLiteral(" DELETE FROM totals_due WHERE firm_id = %1.firm_id AND created_by = "
                                "IFNULL(%1.created_by, '') AND party_id = %1.party_id AND doc_date = "
                                "IFNULL(%1.doc_date, "
                                "'') AND due_date = IFNULL(%1.due_date, '') AND invoices = 0 AND %2;")
                     .arg(row, unpaidSale(row))
               : QString())
        + partyEntry(row, sign);
}

} // namespace

void Store::createTotals(bool refill)
{
    // Made again whenever one of its parts is missing (a table rebuilt drops its triggers) or the records
    // were indexed afresh.
    QSqlQuery parts = exec(QStringLiteral(
        "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('totals_owed', 'totals_alone', 'totals_received', "
        "'totals_due', 'totals_party_months', 'party_keys', 'party_entries', 'totals_on_insert', "
        "'totals_on_delete', 'totals_on_update')"));
    const bool whole = parts.next() && parts.value(0).toInt() == 10;
    parts.finish();
    if (whole && !refill && meta(QStringLiteral("records-totals")) == kTotalsLayout)
        return;
    // Running totals of the documents, kept by the database itself on every write of a record, so that the
    // summaries read a few rows however many documents there are: what each party owes on open documents
    // (by who entered them), the open documents without a party, and what the documents paid whole in one
    // mode other than a cheque received, by mode and bank account.
    begin();
    try {
        for (const char *trigger : {"totals_on_insert", "totals_on_delete", "totals_on_update"})
            exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger));
        for (const char *table : {"totals_owed", "totals_alone", "totals_received", "totals_due",
                                  "totals_party_months", "party_entries", "party_keys"})
            exec(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(table));
        exec(QStringLiteral(
            "CREATE TABLE totals_owed (firm_id TEXT NOT NULL, created_by TEXT NOT NULL, party_id "
            "TEXT NOT NULL, owed REAL NOT NULL, PRIMARY KEY (firm_id, created_by, party_id)) "
            "WITHOUT ROWID"));
        exec(QStringLiteral(
            "CREATE TABLE totals_alone (firm_id TEXT NOT NULL, created_by TEXT NOT NULL, "
            "receivable REAL NOT NULL, receivers INTEGER NOT NULL, payable REAL NOT NULL, payers "
            "INTEGER NOT NULL, PRIMARY KEY (firm_id, created_by)) WITHOUT ROWID"));
        exec(QStringLiteral(
            "CREATE TABLE totals_received (firm_id TEXT NOT NULL, kind TEXT NOT NULL, pay_mode "
            "TEXT NOT NULL, pay_bank TEXT NOT NULL, received REAL NOT NULL, PRIMARY KEY "
            "(firm_id, kind, pay_mode, pay_bank)) WITHOUT ROWID"));
        // The open sales by party, day and due date, with how many there are: the payment reminders read a
        // row a day instead of every open invoice. A row that comes to no invoice counts for nothing.
        exec(QStringLiteral(
            "CREATE TABLE totals_due (firm_id TEXT NOT NULL, created_by TEXT NOT NULL, party_id "
            "TEXT NOT NULL, doc_date TEXT NOT NULL, due_date TEXT NOT NULL, open REAL NOT NULL, "
            "invoices INTEGER NOT NULL, PRIMARY KEY (firm_id, created_by, party_id, doc_date, "
            "due_date)) WITHOUT ROWID"));
        exec(QStringLiteral(
                 "INSERT INTO totals_due SELECT firm_id, IFNULL(created_by, ''), party_id, IFNULL(doc_date, "
                 "''), IFNULL(due_date, ''), TOTAL(amount_open), COUNT(*) FROM records WHERE ")
             + unpaidSale(QStringLiteral("records")) + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5"));
        const QString open =
            QStringLiteral("collection = 'invoices' AND kind IN ('sale', 'debit_note', 'purchase', "
                           "'credit_note') AND amount_open <> 0");
        const QString owed = owedBy(QStringLiteral("records"));
        exec(
            QStringLiteral("INSERT INTO totals_owed SELECT firm_id, IFNULL(created_by, ''), party_id, TOTAL(")
            + owed + QStringLiteral(") FROM records WHERE ") + open
            + QStringLiteral(" AND party_id IS NOT NULL GROUP BY 1, 2, 3"));
        exec(QStringLiteral(
                 "INSERT INTO totals_alone SELECT firm_id, c, TOTAL(CASE WHEN o > 0.005 THEN o END), "
                 "COUNT(CASE WHEN o > 0.005 THEN 1 END), TOTAL(CASE WHEN o < -0.005 THEN -o END), "
                 "COUNT(CASE WHEN o < -0.005 THEN 1 END) FROM (SELECT firm_id, IFNULL(created_by, '') "
                 "AS c, ")
             + owed + QStringLiteral(" AS o FROM records WHERE ") + open
             + QStringLiteral(" AND party_id IS NULL) GROUP BY 1, 2"));
        // What each party's documents and payments moved its balance by, by month of their business date: the
        // balance a statement brings in reads a row a month, and the entries of the month it starts in.
        exec(QStringLiteral(
            "CREATE TABLE totals_party_months (firm_id TEXT NOT NULL, party_id TEXT NOT NULL, "
            "month TEXT NOT NULL, moved REAL NOT NULL, PRIMARY KEY (firm_id, party_id, month)) "
            "WITHOUT ROWID"));
        exec(QStringLiteral(
                 "INSERT INTO totals_party_months SELECT firm_id, party_id, substr(doc_date, 1, 7), TOTAL(")
             + partyBooksMoved(QStringLiteral("records")) + QStringLiteral(") FROM records WHERE ")
             + partyBooksEntry(QStringLiteral("records")) + QStringLiteral(" GROUP BY 1, 2, 3"));
        // Every document and payment of each party, by day and then as written, with what its list of
        // transactions shows of it: the list reads these rows alone, in their order, each a few dozen bytes.
        // Each party of the firm has a number of its own here, so that a row does not carry its names.
        exec(QStringLiteral(
            "CREATE TABLE party_keys (key INTEGER PRIMARY KEY, firm_id TEXT NOT NULL, party_id "
            "TEXT NOT NULL, UNIQUE (firm_id, party_id))"));
        exec(QStringLiteral(
            "CREATE TABLE party_entries (party INTEGER NOT NULL, doc_date TEXT NOT NULL, seq INTEGER NOT "
            "NULL, payment INTEGER NOT NULL, kind TEXT, amount_total REAL, amount_paid REAL, number_text "
            "TEXT, id TEXT NOT NULL, PRIMARY KEY (party, doc_date, seq)) WITHOUT ROWID"));
        exec(QStringLiteral(
            "INSERT INTO party_keys (firm_id, party_id) SELECT DISTINCT firm_id, party_id FROM "
            "records WHERE party_id IS NOT NULL AND collection IN ('invoices', 'payments')"));
        exec(
            QStringLiteral("INSERT INTO party_entries SELECT k.key, IFNULL(r.doc_date, ''), r.seq, "
                           "r.collection = 'payments', r.kind, r.amount_total, r.amount_paid, r.number_text, "
                           "r.id FROM records r JOIN party_keys k ON k.firm_id = r.firm_id AND k.party_id = "
                           "r.party_id WHERE r.collection IN ('invoices', 'payments')"));
        exec(QStringLiteral("INSERT INTO totals_received SELECT firm_id, kind, IFNULL(pay_mode, ''), "
                            "IFNULL(pay_bank, ''), TOTAL(amount_received) FROM records WHERE collection = "
                            "'invoices' AND kind IS NOT NULL AND split_parts = 0 AND amount_received > 0 AND "
                            "(pay_mode IS NULL OR pay_mode <> 'cheque') GROUP BY 1, 2, 3, 4"));
        // The payments count only in the parties' months; the other totals ask for a document themselves.
        exec(QStringLiteral("CREATE TRIGGER totals_on_insert AFTER INSERT ON records WHEN NEW.collection = "
                            "'invoices' OR NEW.collection = 'payments' BEGIN ")
             + addToTotals(QStringLiteral("NEW"), QStringLiteral("1")) + QStringLiteral(" END"));
        exec(QStringLiteral("CREATE TRIGGER totals_on_delete AFTER DELETE ON records WHEN OLD.collection = "
                            "'invoices' OR OLD.collection = 'payments' BEGIN ")
             + addToTotals(QStringLiteral("OLD"), QStringLiteral("-1")) + QStringLiteral(" END"));
        exec(QStringLiteral("CREATE TRIGGER totals_on_update AFTER UPDATE ON records WHEN OLD.collection = "
                            "'invoices' OR NEW.collection = 'invoices' OR OLD.collection = 'payments' OR "
                            "NEW.collection = 'payments' BEGIN ")
             + addToTotals(QStringLiteral("OLD"), QStringLiteral("-1"))
             + addToTotals(QStringLiteral("NEW"), QStringLiteral("1")) + QStringLiteral(" END"));
        setMeta(QStringLiteral("records-totals"), kTotalsLayout);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

double Store::partyMovedBefore(const QString &firmId, const QString &partyId, const QString &date)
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

std::vector<Store::PartyBooksEntry> Store::partyBooks(const QString &firmId, const QString &partyId,
                                                      const QString &from, const QString &to)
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

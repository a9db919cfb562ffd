// The tables and indexes of the store, made or brought up to this build's layout when it opens.
#include "store/running_totals.h"
#include "store/sql_binding.h"
#include "store/store.h"
#include "store/store_tables.h"

namespace orvane::devserver {

namespace {

// The layout of the records table this build writes; a database of an older layout gets its indexed columns
// filled on open.
const QByteArray kRecordsLayout = QByteArrayLiteral("7");

QString columnType(const QString &column)
{
    if (column == QLatin1String("number_tail") || column == QLatin1String("split_parts"))
        return QStringLiteral(" INTEGER");
    return column.startsWith(QLatin1String("amount_")) ? QStringLiteral(" REAL") : QStringLiteral(" TEXT");
}

} // namespace

void Store::createSchema()
{
    const char *statements[] = {
        "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BLOB NOT NULL)",
        "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE, "
        "full_name TEXT NOT NULL, password TEXT NOT NULL, master INTEGER NOT NULL DEFAULT 0, "
        "disabled INTEGER NOT NULL DEFAULT 0, last_firm TEXT)",
        "CREATE TABLE IF NOT EXISTS firms (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
        "body TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS members (seq INTEGER PRIMARY KEY AUTOINCREMENT, firm_id TEXT NOT NULL, "
        "user_id TEXT NOT NULL, role TEXT NOT NULL, UNIQUE (firm_id, user_id))",
        "CREATE TABLE IF NOT EXISTS records (seq INTEGER PRIMARY KEY AUTOINCREMENT, firm_id TEXT NOT NULL, "
        "collection TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL, UNIQUE (firm_id, collection, id))",
        "CREATE TABLE IF NOT EXISTS idempotency (firm_id TEXT NOT NULL, key BLOB NOT NULL, status INTEGER "
        "NOT NULL, "
        "answer BLOB NOT NULL, created_at TEXT NOT NULL, PRIMARY KEY (firm_id, key))",
        "CREATE TABLE IF NOT EXISTS audit (seq INTEGER PRIMARY KEY AUTOINCREMENT, at TEXT NOT NULL, "
        "actor TEXT NOT NULL, action TEXT NOT NULL, firm_id TEXT, firm_name TEXT, target TEXT, details TEXT)",
        // The records long work under way has committed so far, by the runs of seq they took, so that work
        // cut short is taken away again.
        "CREATE TABLE IF NOT EXISTS work_rows (work TEXT NOT NULL, firm_id TEXT NOT NULL, first_seq INTEGER "
        "NOT NULL, last_seq INTEGER NOT NULL)",
        // The records that taking such work away has kept (in use by others) so far, so that taking away cut
        // short goes on keeping what they name of the work.
        "CREATE TABLE IF NOT EXISTS work_kept (work TEXT NOT NULL, seq INTEGER NOT NULL)",
    };
    for (const char *sql : statements)
        exec(QString::fromLatin1(sql));

    // Who had each remembered answer and for which request, added to a database made before they were noted.
    QStringList remembering;
    QSqlQuery idempotencyColumns = exec(QStringLiteral("PRAGMA table_info(idempotency)"));
    while (idempotencyColumns.next())
        remembering.append(idempotencyColumns.value(1).toString());
    if (!remembering.contains(QStringLiteral("user_id")))
        exec(QStringLiteral("ALTER TABLE idempotency ADD COLUMN user_id TEXT"));
    if (!remembering.contains(QStringLiteral("digest")))
        exec(QStringLiteral("ALTER TABLE idempotency ADD COLUMN digest BLOB"));

    // The indexed columns of the records, added to a database made before they existed.
    QStringList present;
    QSqlQuery columns = exec(QStringLiteral("PRAGMA table_info(records)"));
    while (columns.next())
        present.append(columns.value(1).toString());
    for (const QString &column : storage::kRecordColumns) {
        if (!present.contains(column))
            exec(QStringLiteral("ALTER TABLE records ADD COLUMN ") + column + columnType(column));
    }
    // The searched texts of the records, found by any three characters in a row.
    for (auto it = storage::searchedCollections().cbegin(); it != storage::searchedCollections().cend(); ++it)
        exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS ") + storage::textTable(it.key())
             + QStringLiteral(" USING fts5(text, tokenize = 'trigram case_sensitive 1')"));
    // The indexes over a column most records leave empty hold only the records that fill it: a look-up by
    // "column = ?" still finds them there, and a record without it writes no entry.
    const char *indexes[] = {
        "CREATE INDEX IF NOT EXISTS records_by_date ON records (firm_id, collection, doc_date, seq)",
        "CREATE INDEX IF NOT EXISTS records_by_kind_date ON records (firm_id, collection, kind, doc_date, "
        "seq)",
        // The kind is part of the key so that a number check of one kind never walks the kind's other
        // numbers.
        "CREATE INDEX IF NOT EXISTS records_by_number ON records (firm_id, collection, number_key, kind) "
        "WHERE "
        "number_key IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS records_by_number_tail ON records (firm_id, collection, kind, "
        "number_head, number_tail) WHERE number_head IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS records_by_party ON records (firm_id, collection, party_id, seq) WHERE "
        "party_id IS NOT NULL",
        // What each document and payment moved a party's balance by, by day in the order written, with its
        // number, id and creator: a party's statement and its transactions are read from this index alone, in
        // its order, without reading a record.
        "CREATE INDEX IF NOT EXISTS records_party_books ON records (firm_id, collection, party_id, doc_date, "
        "seq, kind, amount_total, amount_paid, number_text, id, created_by) WHERE party_id IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS records_by_creator ON records (firm_id, collection, created_by, seq) "
        "WHERE "
        "created_by IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS records_by_assignee ON records (firm_id, collection, assigned_to, seq) "
        "WHERE assigned_to IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS records_by_parent ON records (firm_id, collection, parent_id, seq) WHERE "
        "parent_id IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS records_sales ON records (firm_id, collection, kind, doc_date, "
        "amount_total, created_by)",
        // What the documents received, by mode and bank account, for the cash and bank balances.
        "CREATE INDEX IF NOT EXISTS records_money ON records (firm_id, collection, kind, split_parts, "
        "pay_mode, "
        "pay_bank, amount_received)",
        // The open documents with what the summaries read of them, so that they never read a body nor a
        // settled document.
        // The documents whose money is read one by one: cheques (until deposited) and payments in parts.
        "CREATE INDEX IF NOT EXISTS records_money_apart ON records (firm_id, collection, kind) WHERE "
        "split_parts > 0 OR (amount_received > 0 AND pay_mode = 'cheque')",
        "CREATE INDEX IF NOT EXISTS records_open ON records (firm_id, collection, kind, party_id, "
        "amount_open, "
        "doc_date, due_date, created_by) WHERE amount_open <> 0",
    };
    for (const char *sql : indexes) {
        // An index a database holds under another definition (a stored database of an older build) is made
        // again as this build defines it.
        const QString create = QString::fromLatin1(sql);
        const QString name = create.section(QLatin1Char(' '), 5, 5);
        QString stored;
        runKept(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {name},
                [&stored](QSqlQuery &query) {
                    if (query.next())
                        stored = query.value(0).toString();
                });
        if (!stored.isEmpty() && stored != QString(create).remove(QStringLiteral("IF NOT EXISTS ")))
            exec(QStringLiteral("DROP INDEX ") + name);
        exec(create);
    }
    const bool indexed = meta(QStringLiteral("records-layout")) != kRecordsLayout;
    if (indexed)
        indexRecords();
    keepRunningTotals(*this, indexed);
    createNames(false);
}

void Store::indexRecords()
{
    begin();
    try {
        QSqlQuery rows = exec(QStringLiteral("SELECT seq, collection, body FROM records"));
        QString assignments;
        for (const QString &column : storage::kRecordColumns)
            assignments +=
                (assignments.isEmpty() ? QString() : QStringLiteral(", ")) + column + QStringLiteral(" = ?");
        const QString update =
            QStringLiteral("UPDATE records SET ") + assignments + QStringLiteral(" WHERE seq = ?");
        for (auto it = storage::searchedCollections().cbegin(); it != storage::searchedCollections().cend();
             ++it)
            exec(QStringLiteral("DELETE FROM ") + storage::textTable(it.key()));
        while (rows.next()) {
            const QString collection = rows.value(1).toString();
            const QJsonObject body = storage::toObject(rows.value(2).toString());
            QVariantList values = recordColumns(collection, body);
            values.append(rows.value(0));
            exec(update, values);
            writeText(rows.value(0).toLongLong(), collection, body);
        }
        setMeta(QStringLiteral("records-layout"), kRecordsLayout);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

} // namespace orvane::devserver

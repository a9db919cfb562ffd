#include "store.h"

#include "books_totals.h"
#include "collection_defs.h"
#include "record_keys.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <sqlite3.h>

namespace orvane::devserver {

namespace {

std::atomic_int g_connectionCounter {0};

// The layout of the records table this build writes; a database of an older layout gets its indexed columns
// filled on open.
const QByteArray kRecordsLayout = QByteArrayLiteral("7");
// The layout of the documents' running totals (Store::createTotals).
const QByteArray kTotalsLayout = QByteArrayLiteral("4");

// Columns kept beside each record's body so that lists and look-ups use indexes, in the order of
// kRecordColumns.
const QStringList kRecordColumns {
    QStringLiteral("kind"),        QStringLiteral("number_key"),  QStringLiteral("number_head"),
    QStringLiteral("number_tail"), QStringLiteral("party_id"),    QStringLiteral("doc_date"),
    QStringLiteral("created_by"),  QStringLiteral("assigned_to"), QStringLiteral("parent_id"),
    QStringLiteral("amount_total"), QStringLiteral("amount_open"), QStringLiteral("due_date"),
    QStringLiteral("amount_received"), QStringLiteral("pay_mode"), QStringLiteral("pay_bank"),
    QStringLiteral("split_parts"), QStringLiteral("amount_paid"), QStringLiteral("number_text")};

QString columnType(const QString &column)
{
    if (column == QLatin1String("number_tail") || column == QLatin1String("split_parts"))
        return QStringLiteral(" INTEGER");
    return column.startsWith(QLatin1String("amount_")) ? QStringLiteral(" REAL") : QStringLiteral(" TEXT");
}

QVariant numberOrNull(const QJsonValue &value)
{
    return value.isDouble() ? QVariant(value.toDouble()) : QVariant();
}

// The searched text of a record: its searched keys' texts, case-folded, one a line.
QString searchedText(const QStringList &keys, const QJsonObject &body)
{
    QString text;
    for (const QString &key : keys) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += body.value(key).toString().toCaseFolded();
    }
    return text;
}

// The searched collections and the keys searched in each.
const QHash<QString, QStringList> &searchedCollections()
{
    static const QHash<QString, QStringList> keys {
        {QStringLiteral("parties"), {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("gstin")}},
        {QStringLiteral("items"), {QStringLiteral("name"), QStringLiteral("itemCode"), QStringLiteral("hsnCode")}},
        {QStringLiteral("invoices"), {QStringLiteral("number"), QStringLiteral("partyName")}},
        {QStringLiteral("payments"), {QStringLiteral("number"), QStringLiteral("partyName")}},
        {QStringLiteral("expenses"),
         {QStringLiteral("number"), QStringLiteral("category"), QStringLiteral("description")}},
    };
    return keys;
}

// The table of a searched collection's texts (rowid = the record's seq), so that a search in one collection
// never walks another's texts.
QString textTable(const QString &collection)
{
    return QStringLiteral("text_") + collection;
}

QVariant textOrNull(const QJsonValue &value)
{
    return value.isString() && !value.toString().isEmpty() ? QVariant(value.toString()) : QVariant();
}

// A JSON path naming one top-level key, or the empty text when the key cannot be named safely.
QString jsonPath(const QString &key)
{
    if (key.isEmpty() || key.contains(QLatin1Char('"')) || key.contains(QLatin1Char('\\')))
        return {};
    return QStringLiteral("$.\"") + key + QLatin1Char('"');
}

QString toText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject toObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw std::runtime_error(QString(what + QStringLiteral(": ") + error.text()).toStdString());
}

// Binds positional values to a statement as the Qt driver binds them; a QByteArray is UTF-8 text.
void bindValues(sqlite3 *database, sqlite3_stmt *statement, const QVariantList &values, const QString &sql)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        const int at = static_cast<int>(i) + 1;
        int bound = SQLITE_OK;
        // Nothing and a null text are NULL, as the Qt driver binds them.
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
            bound = sqlite3_bind_null(statement, at);
        } else if (value.typeId() == QMetaType::Double) {
            bound = sqlite3_bind_double(statement, at, value.toDouble());
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                   || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong) {
            bound = sqlite3_bind_int64(statement, at, value.toLongLong());
        } else if (value.typeId() == QMetaType::Bool) {
            bound = sqlite3_bind_int(statement, at, value.toBool() ? 1 : 0);
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray text = value.toByteArray();
            bound = sqlite3_bind_text(statement, at, text.constData(), static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT);
        } else {
            const QString text = value.toString();
            bound = sqlite3_bind_text16(statement, at, text.utf16(), static_cast<int>(text.size() * 2),
                                        SQLITE_TRANSIENT);
        }
        if (bound != SQLITE_OK)
            throw std::runtime_error("Cannot bind a value of " + sql.toStdString() + ": " + sqlite3_errmsg(database));
    }
}

// A text column of the current row.
QString columnText(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// A column of the current row as the Qt driver reads it: NULL as a null value, numbers as qlonglong or
// double, anything else as text.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    default:
        return QVariant(columnText(statement, column));
    }
}

QByteArray toJsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject objectOf(sqlite3_stmt *statement, int column)
{
    return QJsonDocument::fromJson(QByteArray::fromRawData(
                                       static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                       sqlite3_column_bytes(statement, column)))
        .object();
}

} // namespace

Store::Store(const QString &path)
    : m_connection(QStringLiteral("orvane-devserver-") + QString::number(++g_connectionCounter))
{
    // SQLite counts the memory it takes under one lock of the whole process, which every allocation of
    // every connection takes: the service's threads would wait for one another on it. Said before the first
    // connection opens; once SQLite is started it keeps counting.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(uncounted);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open())
        fail(QStringLiteral("Cannot open the database ") + path, db.lastError());
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0
        || !(m_database = *static_cast<sqlite3 *const *>(handle.constData())))
        throw std::runtime_error("The database " + path.toStdString() + " has no SQLite handle.");
    waitBrieflyWhenBusy(m_database, &m_busyWait);
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Pages are read with a copy, not mapped in memory: a connection that begins reading after another wrote
    // lets go of the whole mapping and faults every page it touches in again, and each mapping let go of
    // stops every thread of the service to clear what it had mapped.
    exec(QStringLiteral("PRAGMA mmap_size=0"));
    createSchema();
    createTokenSchema();
}

void Store::waitBrieflyWhenBusy(sqlite3 *database, BusyWait *wait)
{
    sqlite3_busy_handler(
        database,
        [](void *arg, int tries) {
            BusyWait *wait = static_cast<BusyWait *>(arg);
            if (tries == 0)
                wait->since.start();
            if (wait->since.elapsed() >= wait->ms)
                return 0;
            QThread::usleep(250);
            return 1;
        },
        wait);
}

Store::~Store()
{
    m_kept.clear();
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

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
    for (const QString &column : kRecordColumns) {
        if (!present.contains(column))
            exec(QStringLiteral("ALTER TABLE records ADD COLUMN ") + column + columnType(column));
    }
    // The searched texts of the records, found by any three characters in a row.
    for (auto it = searchedCollections().cbegin(); it != searchedCollections().cend(); ++it)
        exec(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS ") + textTable(it.key())
             + QStringLiteral(" USING fts5(text, tokenize = 'trigram case_sensitive 1')"));
    // The indexes over a column most records leave empty hold only the records that fill it: a look-up by
    // "column = ?" still finds them there, and a record without it writes no entry.
    const char *indexes[] = {
        "CREATE INDEX IF NOT EXISTS records_by_date ON records (firm_id, collection, doc_date, seq)",
        "CREATE INDEX IF NOT EXISTS records_by_kind_date ON records (firm_id, collection, kind, doc_date, "
        "seq)",
        // The kind is part of the key so that a number check of one kind never walks the kind's other
        // numbers.
        "CREATE INDEX IF NOT EXISTS records_by_number ON records (firm_id, collection, number_key, kind) WHERE "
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
        "CREATE INDEX IF NOT EXISTS records_by_creator ON records (firm_id, collection, created_by, seq) WHERE "
        "created_by IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS records_by_assignee ON records (firm_id, collection, assigned_to, seq) "
        "WHERE assigned_to IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS records_by_parent ON records (firm_id, collection, parent_id, seq) WHERE "
        "parent_id IS NOT NULL",
        "CREATE INDEX IF NOT EXISTS records_sales ON records (firm_id, collection, kind, doc_date, "
        "amount_total, created_by)",
        // What the documents received, by mode and bank account, for the cash and bank balances.
        "CREATE INDEX IF NOT EXISTS records_money ON records (firm_id, collection, kind, split_parts, pay_mode, "
        "pay_bank, amount_received)",
        // The open documents with what the summaries read of them, so that they never read a body nor a
        // settled document.
        // The documents whose money is read one by one: cheques (until deposited) and payments in parts.
        "CREATE INDEX IF NOT EXISTS records_money_apart ON records (firm_id, collection, kind) WHERE "
        "split_parts > 0 OR (amount_received > 0 AND pay_mode = 'cheque')",
        "CREATE INDEX IF NOT EXISTS records_open ON records (firm_id, collection, kind, party_id, amount_open, "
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
    createTotals(indexed);
    keepBooksTotals(*this, indexed);
}

namespace {

// What an open document leaves owed: sales and debit notes to the firm, purchases and credit notes by it.
QString owedBy(const QString &row)
{
    return QStringLiteral("CASE %1.kind WHEN 'sale' THEN %1.amount_open WHEN 'debit_note' THEN %1.amount_open "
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
               "INSERT INTO totals_alone (firm_id, created_by, receivable, receivers, payable, payers) SELECT "
               "%1.firm_id, IFNULL(%1.created_by, ''), %2 * (CASE WHEN o > 0.005 THEN o ELSE 0 END), "
               "%2 * (o > 0.005), %2 * (CASE WHEN o < -0.005 THEN -o ELSE 0 END), %2 * (o < -0.005) FROM "
               "(SELECT %3 AS o) WHERE %4 AND %1.party_id IS NULL ON CONFLICT (firm_id, created_by) DO UPDATE "
               "SET receivable = receivable + excluded.receivable, receivers = receivers + excluded.receivers, "
               "payable = payable + excluded.payable, payers = payers + excluded.payers; "
               "INSERT INTO totals_received (firm_id, kind, pay_mode, pay_bank, received) SELECT %1.firm_id, "
               "%1.kind, IFNULL(%1.pay_mode, ''), IFNULL(%1.pay_bank, ''), %2 * %1.amount_received WHERE "
               "%1.collection = 'invoices' AND %1.kind IS NOT NULL AND %1.split_parts = 0 AND "
               "%1.amount_received > 0 AND (%1.pay_mode IS NULL OR %1.pay_mode <> 'cheque') ON CONFLICT "
               "(firm_id, kind, pay_mode, pay_bank) DO UPDATE SET received = received + excluded.received; "
               "INSERT INTO totals_due (firm_id, created_by, party_id, doc_date, due_date, open, invoices) SELECT "
               "%1.firm_id, IFNULL(%1.created_by, ''), %1.party_id, IFNULL(%1.doc_date, ''), "
               "IFNULL(%1.due_date, ''), %2 * %1.amount_open, %2 WHERE %5 ON CONFLICT (firm_id, created_by, "
               "party_id, doc_date, due_date) DO UPDATE SET open = open + excluded.open, invoices = invoices + "
               "excluded.invoices; "
               "INSERT INTO totals_party_months (firm_id, party_id, month, moved) SELECT %1.firm_id, "
               "%1.party_id, substr(%1.doc_date, 1, 7), %2 * (%6) WHERE %7 ON CONFLICT (firm_id, party_id, "
               "month) DO UPDATE SET moved = moved + excluded.moved;")
               .arg(row, sign, owedBy(row), open, unpaidSale(row), partyBooksMoved(row), partyBooksEntry(row))
        // A day's row that no longer counts an invoice goes.
        + (sign == QLatin1String("-1")
               ? QStringLiteral(" DELETE FROM totals_due WHERE firm_id = %1.firm_id AND created_by = "
                                "IFNULL(%1.created_by, '') AND party_id = %1.party_id AND doc_date = IFNULL(%1.doc_date, "
                                "'') AND due_date = IFNULL(%1.due_date, '') AND invoices = 0 AND %2;")
                     .arg(row, unpaidSale(row))
               : QString());
}

} // namespace

void Store::createTotals(bool refill)
{
    // Made again whenever one of its parts is missing (a table rebuilt drops its triggers) or the records
    // were indexed afresh.
    QSqlQuery parts = exec(QStringLiteral(
        "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('totals_owed', 'totals_alone', 'totals_received', "
        "'totals_due', 'totals_party_months', 'totals_on_insert', 'totals_on_delete', 'totals_on_update')"));
    const bool whole = parts.next() && parts.value(0).toInt() == 8;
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
        for (const char *table :
             {"totals_owed", "totals_alone", "totals_received", "totals_due", "totals_party_months"})
            exec(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(table));
        exec(QStringLiteral("CREATE TABLE totals_owed (firm_id TEXT NOT NULL, created_by TEXT NOT NULL, party_id "
                            "TEXT NOT NULL, owed REAL NOT NULL, PRIMARY KEY (firm_id, created_by, party_id)) "
                            "WITHOUT ROWID"));
        exec(QStringLiteral("CREATE TABLE totals_alone (firm_id TEXT NOT NULL, created_by TEXT NOT NULL, "
                            "receivable REAL NOT NULL, receivers INTEGER NOT NULL, payable REAL NOT NULL, payers "
                            "INTEGER NOT NULL, PRIMARY KEY (firm_id, created_by)) WITHOUT ROWID"));
        exec(QStringLiteral("CREATE TABLE totals_received (firm_id TEXT NOT NULL, kind TEXT NOT NULL, pay_mode "
                            "TEXT NOT NULL, pay_bank TEXT NOT NULL, received REAL NOT NULL, PRIMARY KEY "
                            "(firm_id, kind, pay_mode, pay_bank)) WITHOUT ROWID"));
        // The open sales by party, day and due date, with how many there are: the payment reminders read a
        // row a day instead of every open invoice. A row that comes to no invoice counts for nothing.
        exec(QStringLiteral("CREATE TABLE totals_due (firm_id TEXT NOT NULL, created_by TEXT NOT NULL, party_id "
                            "TEXT NOT NULL, doc_date TEXT NOT NULL, due_date TEXT NOT NULL, open REAL NOT NULL, "
                            "invoices INTEGER NOT NULL, PRIMARY KEY (firm_id, created_by, party_id, doc_date, "
                            "due_date)) WITHOUT ROWID"));
        exec(QStringLiteral("INSERT INTO totals_due SELECT firm_id, IFNULL(created_by, ''), party_id, IFNULL(doc_date, "
                            "''), IFNULL(due_date, ''), TOTAL(amount_open), COUNT(*) FROM records WHERE ")
             + unpaidSale(QStringLiteral("records")) + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5"));
        const QString open = QStringLiteral("collection = 'invoices' AND kind IN ('sale', 'debit_note', 'purchase', "
                                            "'credit_note') AND amount_open <> 0");
        const QString owed = owedBy(QStringLiteral("records"));
        exec(QStringLiteral("INSERT INTO totals_owed SELECT firm_id, IFNULL(created_by, ''), party_id, TOTAL(")
             + owed + QStringLiteral(") FROM records WHERE ") + open
             + QStringLiteral(" AND party_id IS NOT NULL GROUP BY 1, 2, 3"));
        exec(QStringLiteral("INSERT INTO totals_alone SELECT firm_id, c, TOTAL(CASE WHEN o > 0.005 THEN o END), "
                            "COUNT(CASE WHEN o > 0.005 THEN 1 END), TOTAL(CASE WHEN o < -0.005 THEN -o END), "
                            "COUNT(CASE WHEN o < -0.005 THEN 1 END) FROM (SELECT firm_id, IFNULL(created_by, '') "
                            "AS c, ")
             + owed + QStringLiteral(" AS o FROM records WHERE ") + open
             + QStringLiteral(" AND party_id IS NULL) GROUP BY 1, 2"));
        // What each party's documents and payments moved its balance by, by month of their business date: the
        // balance a statement brings in reads a row a month, and the entries of the month it starts in.
        exec(QStringLiteral("CREATE TABLE totals_party_months (firm_id TEXT NOT NULL, party_id TEXT NOT NULL, "
                            "month TEXT NOT NULL, moved REAL NOT NULL, PRIMARY KEY (firm_id, party_id, month)) "
                            "WITHOUT ROWID"));
        exec(QStringLiteral("INSERT INTO totals_party_months SELECT firm_id, party_id, substr(doc_date, 1, 7), TOTAL(")
             + partyBooksMoved(QStringLiteral("records")) + QStringLiteral(") FROM records WHERE ")
             + partyBooksEntry(QStringLiteral("records")) + QStringLiteral(" GROUP BY 1, 2, 3"));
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

void Store::indexRecords()
{
    begin();
    try {
        QSqlQuery rows = exec(QStringLiteral("SELECT seq, collection, body FROM records"));
        QString assignments;
        for (const QString &column : kRecordColumns)
            assignments +=
                (assignments.isEmpty() ? QString() : QStringLiteral(", ")) + column + QStringLiteral(" = ?");
        const QString update =
            QStringLiteral("UPDATE records SET ") + assignments + QStringLiteral(" WHERE seq = ?");
        for (auto it = searchedCollections().cbegin(); it != searchedCollections().cend(); ++it)
            exec(QStringLiteral("DELETE FROM ") + textTable(it.key()));
        while (rows.next()) {
            const QString collection = rows.value(1).toString();
            const QJsonObject body = toObject(rows.value(2).toString());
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

QVariantList Store::recordColumns(const QString &collection, const QJsonObject &body) const
{
    QString typeKey = QStringLiteral("type");
    QString dateKey = QStringLiteral("date");
    QString parentKey;
    for (const CollectionDef &def : collectionDefs()) {
        if (def.name != collection)
            continue;
        if (!def.typeKey.isEmpty())
            typeKey = def.typeKey;
        if (!def.dateKey.isEmpty())
            dateKey = def.dateKey;
        parentKey = def.parentKey;
        if (!def.listScope.isEmpty())
            parentKey = def.listScope.last();
        break;
    }
    if (collection == QLatin1String("stock-movements"))
        parentKey = QStringLiteral("itemId");
    // What the record paid: a payment its amount in rupees, a document what was paid with it when saved
    // (received, TDS withheld, loyalty redeemed); none when it names none of them.
    QVariant paid;
    if (collection == QLatin1String("payments")) {
        const QJsonValue base = body.value(QStringLiteral("baseAmount"));
        paid = numberOrNull(base.isDouble() ? base : body.value(QStringLiteral("amount")));
    } else {
        double sum = 0;
        bool any = false;
        for (const char *key : {"received", "tdsAmount", "loyaltyAmount"}) {
            const QJsonValue value = body.value(QLatin1String(key));
            if (value.isDouble()) {
                sum += value.toDouble();
                any = true;
            }
        }
        if (any)
            paid = sum;
    }
    const QJsonValue number = body.value(QStringLiteral("number"));
    QVariant key, head, tail;
    if (number.isString() && !number.toString().isEmpty()) {
        key = numberKey(number.toString());
        const NumberParts parts = splitNumber(number.toString());
        // A number without a head keeps the empty text, never NULL, so that the next-number look-up
        // compares the indexed column itself.
        head = parts.head.isEmpty() ? QStringLiteral("") : parts.head;
        if (parts.tail >= 0)
            tail = parts.tail;
    }
    return {textOrNull(body.value(typeKey)),
            key,
            head,
            tail,
            textOrNull(body.value(QStringLiteral("partyId"))),
            textOrNull(body.value(dateKey)),
            textOrNull(body.value(QStringLiteral("createdBy"))),
            textOrNull(body.value(QStringLiteral("assignedUserId"))),
            parentKey.isEmpty() ? QVariant() : textOrNull(body.value(parentKey)),
            // A document's total, a payment's amount as it was made.
            numberOrNull(body.value(collection == QLatin1String("payments") ? QStringLiteral("amount")
                                                                           : QStringLiteral("total"))),
            numberOrNull(body.value(QStringLiteral("balance"))),
            QDate::fromString(body.value(QStringLiteral("dueDate")).toString(), Qt::ISODate).isValid()
                ? QVariant(body.value(QStringLiteral("dueDate")).toString())
                : QVariant(),
            numberOrNull(body.value(QStringLiteral("received"))),
            textOrNull(body.value(QStringLiteral("paymentMode"))),
            textOrNull(body.value(QStringLiteral("bankAccountId"))),
            body.value(QStringLiteral("payments")).toArray().size(),
            paid,
            number.isString() ? QVariant(number.toString()) : QVariant()};
}

const QStringList &searchedKeys(const QString &collection)
{
    static const QStringList none;
    const auto it = searchedCollections().constFind(collection);
    return it == searchedCollections().cend() ? none : *it;
}

void Store::holdTexts()
{
    m_holdingTexts = true;
}

void Store::writeHeldTexts()
{
    m_holdingTexts = false;
    std::vector<HeldText> held = std::exchange(m_heldTexts, {});
    for (const HeldText &text : held)
        runStatement(QStringLiteral("INSERT INTO ") + textTable(text.collection)
                         + QStringLiteral(" (rowid, text) VALUES (?, ?)"),
                     {text.seq, text.text});
}

void Store::dropHeldTexts()
{
    m_holdingTexts = false;
    m_heldTexts.clear();
}

void Store::writeText(qint64 seq, const QString &collection, const QJsonObject &body)
{
    const QStringList &keys = searchedKeys(collection);
    if (!keys.isEmpty() && m_holdingTexts)
        m_heldTexts.push_back({seq, collection, searchedText(keys, body)});
    else if (!keys.isEmpty())
        runStatement(QStringLiteral("INSERT INTO ") + textTable(collection)
                         + QStringLiteral(" (rowid, text) VALUES (?, ?)"),
                     {seq, searchedText(keys, body)});
}

void Store::dropText(const QString &firmId, const QString &collection, const QString &id)
{
    if (!searchedKeys(collection).isEmpty())
        runKept(QStringLiteral("DELETE FROM ") + textTable(collection)
                    + QStringLiteral(" WHERE rowid = (SELECT seq FROM records WHERE firm_id = ? AND collection = ? "
                                     "AND id = ?)"),
                {firmId, collection, id});
}

QList<QJsonObject> Store::searchRecords(const QString &firmId, const QString &collection, const QString &text,
                                        const RecordQuery &scope,
                                        const std::function<bool(const QJsonObject &)> &accept, int limit)
{
    QList<QJsonObject> result;
    const QString folded = text.toCaseFolded();
    if (folded.isEmpty() || limit <= 0)
        return result;
    // Three characters or more are looked up by their trigrams; shorter texts are looked for in the
    // searched texts alone, which are small beside the records.
    const bool byTrigram = folded.toUcs4().size() >= 3;
    if (searchedKeys(collection).isEmpty())
        return result;
    QString sql = QStringLiteral("SELECT r.body FROM ") + textTable(collection)
        + QStringLiteral(" t JOIN records r ON r.seq = t.rowid WHERE ")
        + (byTrigram ? QStringLiteral("t.text MATCH ?") : QStringLiteral("instr(t.text, ?) > 0"))
        + QStringLiteral(" AND r.firm_id = ? AND r.collection = ?");
    QVariantList values {byTrigram ? QLatin1Char('"') + QString(folded).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                                         + QLatin1Char('"')
                                   : folded,
                         firmId, collection};
    if (!scope.createdBy.isEmpty()) {
        sql += QStringLiteral(" AND r.created_by = ?");
        values.append(scope.createdBy);
    }
    if (!scope.assignedTo.isEmpty()) {
        sql += QStringLiteral(" AND r.assigned_to = ?");
        values.append(scope.assignedTo);
    }
    QSqlQuery rows = exec(sql + QStringLiteral(" ORDER BY t.rowid"), values);
    while (result.size() < limit && rows.next()) {
        QJsonObject record = toObject(rows.value(0).toString());
        if (accept(record))
            result.append(std::move(record));
    }
    return result;
}

QSqlQuery Store::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(QStringLiteral("Cannot prepare ") + sql, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(QStringLiteral("Cannot run ") + sql, query.lastError());
    return query;
}

void Store::runKept(const QString &sql, const QVariantList &values,
                    const std::function<void(QSqlQuery &)> &read)
{
    std::shared_ptr<QSqlQuery> &slot = m_kept[sql];
    if (!slot) {
        auto prepared = std::make_shared<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql))
            fail(QStringLiteral("Cannot prepare ") + sql, prepared->lastError());
        slot = std::move(prepared);
    }
    const std::shared_ptr<QSqlQuery> query = slot;
    for (qsizetype i = 0; i < values.size(); ++i)
        query->bindValue(static_cast<int>(i), values[i]);
    if (!query->exec()) {
        const QSqlError error = query->lastError();
        query->finish();
        fail(QStringLiteral("Cannot run ") + sql, error);
    }
    try {
        if (read)
            read(*query);
    } catch (...) {
        query->finish();
        throw;
    }
    query->finish();
}

void Store::begin()
{
    m_firmsRead.clear();
    // Takes the write lock at once, waiting its turn behind another writer (the log's start-over among
    // them): a transaction that read first and wrote later could find the log started over since its read,
    // and could not write.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        fail(QStringLiteral("Cannot begin a transaction"), query.lastError());
    m_inTransaction = true;
}

void Store::beginRead()
{
    m_firmsRead.clear();
    // A deferred transaction: its snapshot starts with its first read and it never takes the write lock, so
    // the writes beside a long read go on.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("BEGIN DEFERRED")))
        fail(QStringLiteral("Cannot begin a read"), query.lastError());
    m_inTransaction = true;
}

void Store::commit()
{
    if (m_holdingTexts)
        writeHeldTexts();
    m_inTransaction = false;
    m_firmsRead.clear();
    if (!QSqlDatabase::database(m_connection, false).commit())
        fail(QStringLiteral("Cannot commit"), QSqlDatabase::database(m_connection, false).lastError());
}

void Store::rollback()
{
    dropHeldTexts();
    m_inTransaction = false;
    m_firmsRead.clear();
    QSqlDatabase::database(m_connection, false).rollback();
}

void Store::beginPart()
{
    exec(QStringLiteral("SAVEPOINT part"));
}

void Store::endPart()
{
    exec(QStringLiteral("RELEASE part"));
}

void Store::takeBackPart()
{
    // What was read of the firms may have been read after a change taken back now.
    m_firmsRead.clear();
    exec(QStringLiteral("ROLLBACK TO part"));
    exec(QStringLiteral("RELEASE part"));
}

qint64 Store::changes() const
{
    return sqlite3_total_changes64(m_database);
}

qint64 Store::lastRecordSeq()
{
    qint64 seq = 0;
    runStatement(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'records'"), {},
                 [&seq](sqlite3_stmt *row) { seq = sqlite3_column_int64(row, 0); });
    return seq;
}

void Store::deleteRecordsBetween(const QString &firmId, qint64 first, qint64 last)
{
    m_firmsRead.clear();
    for (auto it = searchedCollections().cbegin(); it != searchedCollections().cend(); ++it)
        exec(QStringLiteral("DELETE FROM ") + textTable(it.key())
                 + QStringLiteral(" WHERE rowid IN (SELECT seq FROM records WHERE seq BETWEEN ? AND ? AND "
                                  "firm_id = ? AND collection = ?)"),
             {first, last, firmId, it.key()});
    exec(QStringLiteral("DELETE FROM records WHERE seq BETWEEN ? AND ? AND firm_id = ?"),
         {first, last, firmId});
}

QString Store::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).left(20);
}

std::optional<QByteArray> Store::meta(const QString &key)
{
    std::optional<QByteArray> value;
    runKept(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key}, [&value](QSqlQuery &query) {
        if (query.next())
            value = query.value(0).toByteArray();
    });
    return value;
}

void Store::setMeta(const QString &key, const QByteArray &value)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"), {key, value});
}

UserRow Store::readUser(const QSqlQuery &query)
{
    return UserRow {query.value(0).toString(), query.value(1).toString(),   query.value(2).toString(),
                    query.value(3).toString(), query.value(4).toInt() != 0, query.value(5).toInt() != 0,
                    query.value(6).toString()};
}

static const QLatin1String kUserColumns("id, email, full_name, password, master, disabled, last_firm");

std::optional<UserRow> Store::userById(const QString &id)
{
    std::optional<UserRow> user;
    runKept(QStringLiteral("SELECT ") + kUserColumns + QStringLiteral(" FROM users WHERE id = ?"), {id},
            [&user](QSqlQuery &query) {
                if (query.next())
                    user = readUser(query);
            });
    return user;
}

std::optional<UserRow> Store::userByEmail(const QString &email)
{
    QSqlQuery query = exec(
        QStringLiteral("SELECT ") + kUserColumns + QStringLiteral(" FROM users WHERE email = ?"), {email});
    if (!query.next())
        return std::nullopt;
    return readUser(query);
}

UserRow Store::createUser(const QString &email, const QString &fullName, const QString &passwordDigest,
                          bool master)
{
    UserRow user {newId(), email, fullName, passwordDigest, master, false, {}};
    exec(QStringLiteral("INSERT INTO users (id, email, full_name, password, master) VALUES (?, ?, ?, ?, ?)"),
         {user.id, email, fullName, passwordDigest, master ? 1 : 0});
    return user;
}

void Store::setPassword(const QString &userId, const QString &passwordDigest)
{
    exec(QStringLiteral("UPDATE users SET password = ? WHERE id = ?"), {passwordDigest, userId});
}

void Store::setDisabled(const QString &userId, bool disabled)
{
    exec(QStringLiteral("UPDATE users SET disabled = ? WHERE id = ?"), {disabled ? 1 : 0, userId});
}

void Store::setLastFirm(const QString &userId, const QString &firmId)
{
    exec(QStringLiteral("UPDATE users SET last_firm = ? WHERE id = ?"), {firmId, userId});
}

QList<UserRow> Store::masters()
{
    QList<UserRow> result;
    QSqlQuery query =
        exec(QStringLiteral("SELECT ") + kUserColumns + QStringLiteral(" FROM users WHERE master = 1"));
    while (query.next())
        result.append(readUser(query));
    return result;
}

std::optional<QJsonObject> Store::firm(const QString &id)
{
    if (m_inTransaction) {
        if (const auto read = m_firmsRead.constFind(id); read != m_firmsRead.cend())
            return *read;
    }
    std::optional<QJsonObject> firm;
    runStatement(QStringLiteral("SELECT body FROM firms WHERE id = ?"), {id},
                 [&firm](sqlite3_stmt *row) { firm = objectOf(row, 0); });
    if (m_inTransaction)
        m_firmsRead.insert(id, firm);
    return firm;
}

QList<QJsonObject> Store::firms()
{
    QList<QJsonObject> result;
    QSqlQuery query = exec(QStringLiteral("SELECT body FROM firms ORDER BY seq"));
    while (query.next())
        result.append(toObject(query.value(0).toString()));
    return result;
}

// The first of "base (mark)", "base (mark, 2)", ... whose folded form is not in `taken`.
static QString freeName(const QString &base, const QString &mark, const QSet<QString> &taken)
{
    QString name = base + QStringLiteral(" (") + mark + QLatin1Char(')');
    for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
        name = base + QStringLiteral(" (") + mark + QStringLiteral(", ") + QString::number(n) + QLatin1Char(')');
    return name;
}

QString Store::unusedFirmName(const QString &base, const QString &mark)
{
    QSet<QString> taken;
    for (const QJsonObject &firm : firms())
        taken.insert(firm.value(QStringLiteral("name")).toString().trimmed().toCaseFolded());
    return freeName(base, mark, taken);
}

QString Store::unusedFirmName(const QString &base, const QString &mark, const QString &userId)
{
    QSet<QString> taken;
    for (const MemberRow &membership : firmsOf(userId)) {
        if (const auto firm = this->firm(membership.firmId))
            taken.insert(firm->value(QStringLiteral("name")).toString().trimmed().toCaseFolded());
    }
    return freeName(base, mark, taken);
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
                entries.push_back({columnText(statement, 0), payments, columnText(statement, 1),
                                   sqlite3_column_double(statement, 2), sqlite3_column_double(statement, 3),
                                   columnText(statement, 4)});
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

void Store::saveFirm(const QJsonObject &firm)
{
    m_firmsRead.clear();
    exec(
        QStringLiteral(
            "INSERT INTO firms (id, body) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET body = excluded.body"),
        {firm.value(QStringLiteral("id")).toString(), toText(firm)});
}

void Store::deleteFirm(const QString &id)
{
    m_firmsRead.clear();
    for (auto it = searchedCollections().cbegin(); it != searchedCollections().cend(); ++it)
        exec(QStringLiteral("DELETE FROM ") + textTable(it.key())
                 + QStringLiteral(" WHERE rowid IN (SELECT seq FROM records WHERE firm_id = ? AND collection = ?)"),
             {id, it.key()});
    exec(QStringLiteral("DELETE FROM records WHERE firm_id = ?"), {id});
    for (const char *totals :
         {"totals_owed", "totals_alone", "totals_received", "totals_due", "totals_party_months"})
        exec(QStringLiteral("DELETE FROM ") + QLatin1String(totals) + QStringLiteral(" WHERE firm_id = ?"), {id});
    exec(QStringLiteral("DELETE FROM idempotency WHERE firm_id = ?"), {id});
    exec(QStringLiteral("DELETE FROM members WHERE firm_id = ?"), {id});
    exec(QStringLiteral("DELETE FROM firms WHERE id = ?"), {id});
}

std::optional<QString> Store::role(const QString &firmId, const QString &userId)
{
    std::optional<QString> role;
    runKept(QStringLiteral("SELECT role FROM members WHERE firm_id = ? AND user_id = ?"), {firmId, userId},
            [&role](QSqlQuery &query) {
                if (query.next())
                    role = query.value(0).toString();
            });
    return role;
}

void Store::setRole(const QString &firmId, const QString &userId, const QString &role)
{
    exec(QStringLiteral("INSERT INTO members (firm_id, user_id, role) VALUES (?, ?, ?) "
                        "ON CONFLICT (firm_id, user_id) DO UPDATE SET role = excluded.role"),
         {firmId, userId, role});
}

void Store::removeMember(const QString &firmId, const QString &userId)
{
    exec(QStringLiteral("DELETE FROM members WHERE firm_id = ? AND user_id = ?"), {firmId, userId});
}

QList<MemberRow> Store::membersOf(const QString &firmId)
{
    QList<MemberRow> result;
    QSqlQuery query =
        exec(QStringLiteral("SELECT firm_id, user_id, role FROM members WHERE firm_id = ? ORDER BY seq"),
             {firmId});
    while (query.next())
        result.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return result;
}

QList<MemberRow> Store::firmsOf(const QString &userId)
{
    QList<MemberRow> result;
    QSqlQuery query =
        exec(QStringLiteral("SELECT firm_id, user_id, role FROM members WHERE user_id = ? ORDER BY seq"),
             {userId});
    while (query.next())
        result.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return result;
}

QList<QJsonObject> Store::records(const QString &firmId, const QString &collection)
{
    QList<QJsonObject> result;
    QSqlQuery query =
        exec(QStringLiteral("SELECT body FROM records WHERE firm_id = ? AND collection = ? ORDER BY seq"),
             {firmId, collection});
    while (query.next())
        result.append(toObject(query.value(0).toString()));
    return result;
}

std::optional<QJsonObject> Store::record(const QString &firmId, const QString &collection, const QString &id)
{
    std::optional<QJsonObject> record;
    runStatement(QStringLiteral("SELECT body FROM records WHERE firm_id = ? AND collection = ? AND id = ?"),
                 {firmId, collection, id}, [&record](sqlite3_stmt *row) { record = objectOf(row, 0); });
    return record;
}

std::optional<QByteArray> Store::recordJson(const QString &firmId, const QString &collection,
                                            const QString &id)
{
    std::optional<QByteArray> json;
    runStatement(QStringLiteral("SELECT body FROM records WHERE firm_id = ? AND collection = ? AND id = ?"),
                 {firmId, collection, id}, [&json](sqlite3_stmt *row) {
                     json = QByteArray(static_cast<const char *>(sqlite3_column_blob(row, 0)),
                                       sqlite3_column_bytes(row, 0));
                 });
    return json;
}

void Store::insertRecord(const QString &firmId, const QString &collection, const QJsonObject &body,
                         const QByteArray &json)
{
    QVariantList values {firmId, collection, body.value(QStringLiteral("id")).toString(),
                         json.isEmpty() ? toJsonText(body) : json};
    values += recordColumns(collection, body);
    static const QString insert = QStringLiteral("INSERT INTO records (firm_id, collection, id, body, ")
        + kRecordColumns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?, ?, ?, ?")
        + QStringLiteral(", ?").repeated(kRecordColumns.size()) + QLatin1Char(')');
    runStatement(insert, values);
    writeText(sqlite3_last_insert_rowid(m_database), collection, body);
}

namespace {

// Whether a column read back from the database holds the value a write would bind for it, so that the write
// may leave it (and the indexes over it) alone. Anything not plainly the same counts as changed.
bool sameColumn(const QVariant &stored, const QVariant &written)
{
    if (stored.isNull() || written.isNull())
        return stored.isNull() && written.isNull();
    const auto isNumber = [](const QVariant &value) {
        const int type = value.typeId();
        return type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int;
    };
    if (stored.typeId() == QMetaType::QString && written.typeId() == QMetaType::QString)
        return stored.toString() == written.toString();
    if (isNumber(stored) && isNumber(written)) {
        if (stored.typeId() != QMetaType::Double && written.typeId() != QMetaType::Double)
            return stored.toLongLong() == written.toLongLong();
        const double a = stored.toDouble();
        const double b = written.toDouble();
        return a == b && std::signbit(a) == std::signbit(b);
    }
    return false;
}

} // namespace

void Store::updateRecord(const QString &firmId, const QString &collection, const QJsonObject &body,
                         const QByteArray &json)
{
    const QString id = body.value(QStringLiteral("id")).toString();
    const QVariantList columns = recordColumns(collection, body);
    // The stored row's indexed columns: only those that change are written, so that a change of the body
    // alone (an item's stock, a party's balance) moves no index entry.
    static const QString stored = QStringLiteral("SELECT seq, ") + kRecordColumns.join(QStringLiteral(", "))
        + QStringLiteral(" FROM records WHERE firm_id = ? AND collection = ? AND id = ?");
    std::optional<qint64> row;
    QVariantList before;
    runStatement(stored, {firmId, collection, id}, [&](sqlite3_stmt *statement) {
        row = sqlite3_column_int64(statement, 0);
        for (qsizetype i = 0; i < kRecordColumns.size(); ++i)
            before.append(columnValue(statement, static_cast<int>(i) + 1));
    });
    if (!row)
        return;
    QString assignments = QStringLiteral("body = ?");
    QVariantList values {json.isEmpty() ? toJsonText(body) : json};
    for (qsizetype i = 0; i < kRecordColumns.size(); ++i) {
        if (sameColumn(before[i], columns[i]))
            continue;
        assignments += QStringLiteral(", ") + kRecordColumns[i] + QStringLiteral(" = ?");
        values.append(columns[i]);
    }
    values.append(*row);
    runStatement(QStringLiteral("UPDATE records SET ") + assignments + QStringLiteral(" WHERE seq = ?"), values);
    const QStringList &keys = searchedKeys(collection);
    if (keys.isEmpty())
        return;
    // A change that leaves the searched keys as they were (a party's balance, say) leaves its text alone.
    bool same = false;
    const QString text = searchedText(keys, body);
    runStatement(QStringLiteral("SELECT text FROM ") + textTable(collection) + QStringLiteral(" WHERE rowid = ?"),
                 {*row}, [&](sqlite3_stmt *statement) { same = columnText(statement, 0) == text; });
    if (same)
        return;
    runKept(QStringLiteral("DELETE FROM ") + textTable(collection) + QStringLiteral(" WHERE rowid = ?"), {*row});
    writeText(*row, collection, body);
}

QList<QJsonObject> Store::findRecords(const QString &firmId, const QString &collection,
                                      const RecordQuery &query)
{
    QList<QJsonObject> result;
    QSqlQuery rows = selectRecords(QStringLiteral("body"), firmId, collection, query);
    while (rows.next())
        result.append(toObject(rows.value(0).toString()));
    return result;
}

QByteArray Store::findRecordsJson(const QString &firmId, const QString &collection, const RecordQuery &query)
{
    // Each stored body is copied once, from the database's page straight into the answer: a month of
    // documents runs to a megabyte, which a value made of each row would allocate and copy over again.
    const Select select = selectSql(QStringLiteral("body"), firmId, collection, query);
    sqlite3_stmt *statement = keptStatement(select.sql);
    const auto release = qScopeGuard([statement] {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    });
    bindValues(m_database, statement, select.values, select.sql);
    QByteArray result(1, '[');
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        if (result.size() > 1)
            result.append(',');
        // A text column's bytes as stored (UTF-8), unconverted.
        const char *body = static_cast<const char *>(sqlite3_column_blob(statement, 0));
        result.append(body, sqlite3_column_bytes(statement, 0));
    }
    if (stepped != SQLITE_DONE)
        throw std::runtime_error("Cannot run " + select.sql.toStdString() + ": " + sqlite3_errmsg(m_database));
    result.append(']');
    return result;
}

void Store::warmUp()
{
    // The indexes the lists and the numbers walk, read through once.
    for (const char *index : {"records_by_kind_date", "records_by_date"})
        exec(QStringLiteral("SELECT COUNT(*) FROM records INDEXED BY ") + QLatin1String(index));
    exec(QStringLiteral("SELECT COUNT(*) FROM records INDEXED BY records_by_number_tail WHERE number_head IS NOT NULL"));
    // The newest documents' bodies, spliced as a list is: twice, as the memory of the first large answer on a
    // thread goes back to the system and a later one's stays at hand.
    sqlite3_stmt *statement = keptStatement(
        QStringLiteral("SELECT body FROM records WHERE collection = 'invoices' ORDER BY seq DESC LIMIT 2000"));
    for (int round = 0; round < 2; ++round) {
        QByteArray spliced(1, '[');
        while (sqlite3_step(statement) == SQLITE_ROW) {
            spliced.append(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                           sqlite3_column_bytes(statement, 0));
            spliced.append(',');
        }
        sqlite3_reset(statement);
    }
}

void Store::warmUpWrites()
{
    // Of no firm, with every column a document fills; nothing of it stays.
    const QJsonObject document {{QStringLiteral("id"), newId()},
                                {QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("number"), QStringLiteral("1")},
                                {QStringLiteral("partyId"), newId()},
                                {QStringLiteral("partyName"), QStringLiteral("-")},
                                {QStringLiteral("invoiceDate"), QDate::currentDate().toString(Qt::ISODate)},
                                {QStringLiteral("dueDate"), QDate::currentDate().toString(Qt::ISODate)},
                                {QStringLiteral("total"), 2},
                                {QStringLiteral("received"), 1},
                                {QStringLiteral("balance"), 1},
                                {QStringLiteral("paymentMode"), QStringLiteral("cash")}};
    begin();
    try {
        insertRecord(QStringLiteral(""), QStringLiteral("invoices"), document);
        updateRecord(QStringLiteral(""), QStringLiteral("invoices"), document);
    } catch (...) {
        rollback();
        throw;
    }
    rollback();
}

sqlite3_stmt *Store::keptStatement(const QString &sql)
{
    sqlite3_stmt *&slot = m_statements[sql];
    if (!slot) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(m_database, text.constData(), static_cast<int>(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &slot, nullptr)
            != SQLITE_OK) {
            const std::string error = sqlite3_errmsg(m_database);
            sqlite3_finalize(slot);
            m_statements.remove(sql);
            throw std::runtime_error("Cannot prepare " + text.toStdString() + ": " + error);
        }
    }
    return slot;
}

void Store::runStatement(const QString &sql, const QVariantList &values,
                         const std::function<void(sqlite3_stmt *)> &row)
{
    sqlite3_stmt *statement = keptStatement(sql);
    const auto release = qScopeGuard([statement] {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    });
    bindValues(m_database, statement, values, sql);
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        if (row)
            row(statement);
    }
    if (stepped != SQLITE_DONE)
        throw std::runtime_error("Cannot run " + sql.toStdString() + ": " + sqlite3_errmsg(m_database));
}

QSqlQuery Store::selectRecords(const QString &what, const QString &firmId, const QString &collection,
                               const RecordQuery &query)
{
    const Select select = selectSql(what, firmId, collection, query);
    return exec(select.sql, select.values);
}

Store::Select Store::selectSql(const QString &what, const QString &firmId, const QString &collection,
                               const RecordQuery &query)
{
    QString sql = QStringLiteral("SELECT ") + what
        + QStringLiteral(" FROM records WHERE firm_id = ? AND collection = ?");
    QVariantList values {firmId, collection};
    const auto where = [&](const char *condition, const QString &value) {
        if (value.isEmpty())
            return;
        sql += QStringLiteral(" AND ") + QLatin1String(condition);
        values.append(value);
    };
    where("kind = ?", query.type);
    where("party_id = ?", query.partyId);
    where("parent_id = ?", query.parentId);
    where("doc_date >= ?", query.from);
    where("doc_date <= ?", query.to);
    where("created_by = ?", query.createdBy);
    where("assigned_to = ?", query.assignedTo);
    if (!query.excludeTypes.isEmpty()) {
        sql += QStringLiteral(" AND (kind IS NULL OR kind NOT IN (")
            + QStringLiteral("?, ").repeated(query.excludeTypes.size() - 1) + QStringLiteral("?))");
        for (const QString &type : query.excludeTypes)
            values.append(type);
    }
    for (const auto &[key, value] : query.equal) {
        QString path = jsonPath(key);
        if (path.isEmpty()) {
            sql += QStringLiteral(" AND 0");
            continue;
        }
        // The value as the list filter reads it: texts as they are, flags as "true" and "false", numbers by
        // value.
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        sql += QStringLiteral(
            " AND (CASE json_type(body, ?) WHEN 'text' THEN json_extract(body, ?) = ? "
            "WHEN 'true' THEN ? = 'true' WHEN 'false' THEN ? = 'false' "
            "WHEN 'integer' THEN json_extract(body, ?) = ? WHEN 'real' THEN json_extract(body, ?) = ? "
            "ELSE 0 END)");
        const QVariant numeric = isNumber ? QVariant(number) : QVariant();
        values += QVariantList {path, path, value, value, value, path, numeric, path, numeric};
    }
    if (query.unpaid)
        sql += QStringLiteral(" AND json_extract(body, '$.balance') > 0.005");
    sql += query.newestFirst ? QStringLiteral(" ORDER BY doc_date DESC, seq DESC")
                             : QStringLiteral(" ORDER BY seq");
    if (query.limit >= 0) {
        sql += QStringLiteral(" LIMIT ?");
        values.append(query.limit);
    }
    return {sql, values};
}

int Store::countRecords(const QString &firmId, const QString &collection, const QString &key,
                        const QString &value)
{
    const QString path = jsonPath(key);
    if (path.isEmpty())
        return 0;
    QSqlQuery query =
        exec(QStringLiteral("SELECT COUNT(*) FROM records WHERE firm_id = ? AND collection = ? AND "
                            "json_extract(body, ?) = ?"),
             {firmId, collection, path, value});
    return query.next() ? query.value(0).toInt() : 0;
}

bool Store::numberTaken(const QString &firmId, const QString &collection, const QString &type,
                        const QString &number, const QString &exceptId)
{
    QString sql = QStringLiteral(
        "SELECT 1 FROM records WHERE firm_id = ? AND collection = ? AND number_key = ? AND id <> ?");
    QVariantList values {firmId, collection, numberKey(number), exceptId};
    if (!type.isEmpty()) {
        sql += QStringLiteral(" AND kind = ?");
        values.append(type);
    }
    bool taken = false;
    runKept(sql + QStringLiteral(" LIMIT 1"), values, [&taken](QSqlQuery &query) { taken = query.next(); });
    return taken;
}

qint64 Store::highestNumber(const QString &firmId, const QString &collection, const QString &type,
                            const QString &prefix)
{
    // The digits after the prefix are the number's last run of digits, unless the prefix itself ends in one:
    // then the numbers that begin with the prefix are found by the range their last run of digits falls in.
    const QString typeCondition = type.isEmpty() ? QStringLiteral("1") : QStringLiteral("kind = ?");
    QVariantList values {firmId, collection};
    if (!type.isEmpty())
        values.append(type);
    // The whole number after the prefix, when it is all digits; -1 otherwise.
    const auto after = [&prefix](const QString &number) -> qint64 {
        if (!number.startsWith(prefix))
            return -1;
        const QString tail = number.mid(prefix.size());
        bool ok = false;
        const qint64 value = tail.toLongLong(&ok);
        const bool allDigits = !tail.isEmpty() && std::all_of(tail.begin(), tail.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        return ok && allDigits ? value : -1;
    };
    if (prefix.isEmpty() || !prefix.back().isDigit()) {
        // No prefix is the empty head: a null text would bind as NULL, which equals nothing.
        values.append(prefix.isEmpty() ? QStringLiteral("") : prefix);
        const QString condition = QStringLiteral(" FROM records WHERE firm_id = ? AND collection = ? AND ")
            + typeCondition + QStringLiteral(" AND number_head = ?");
        qint64 highest = 0;
        runKept(QStringLiteral("SELECT MAX(number_tail)") + condition, values, [&highest](QSqlQuery &query) {
            if (query.next())
                highest = query.value(0).toLongLong();
        });
        // A tail of 19 digits is too long for the index but may still be a whole number: read one by one.
        runKept(QStringLiteral("SELECT json_extract(body, '$.number')") + condition
                    + QStringLiteral(" AND number_tail IS NULL"),
                values, [&](QSqlQuery &query) {
                    while (query.next())
                        highest = std::max(highest, after(query.value(0).toString()));
                });
        return highest;
    }
    // A number that begins with the prefix and goes on in digits has the prefix's own head, and its last
    // run of digits begins with the prefix's own digits.
    const QString head = splitNumber(prefix).head;
    const QString digits = prefix.mid(head.size());
    values.append(head.isEmpty() ? QStringLiteral("") : head);
    const QString numbers =
        QStringLiteral("SELECT json_extract(body, '$.number') FROM records WHERE firm_id = ? AND collection = ? AND ")
        + typeCondition + QStringLiteral(" AND number_head = ?");
    qint64 highest = 0;
    const auto readAll = [&](const QString &sql, const QVariantList &bound, bool firstOnly) {
        QSqlQuery query = exec(sql, bound);
        while (query.next()) {
            const qint64 value = after(query.value(0).toString());
            if (value < 0)
                continue;
            highest = std::max(highest, value);
            if (firstOnly)
                return;
        }
    };
    if (digits.isEmpty() || digits.front() == QLatin1Char('0') || digits.size() >= 18) {
        // Leading zeros are not kept in the indexed tail (nor other digits than 0-9 in the head): every
        // number of the head is read.
        readAll(numbers, values, false);
        return highest;
    }
    // With k more digits the last run of digits, read as a whole number, lies in [D * 10^k, (D + 1) * 10^k):
    // the highest of each length is found by the index.
    const qint64 lead = digits.toLongLong();
    qint64 scale = 10;
    for (qsizetype more = 1; digits.size() + more <= 18; ++more, scale *= 10)
        readAll(numbers + QStringLiteral(" AND number_tail BETWEEN ? AND ? ORDER BY number_tail DESC"),
                values + QVariantList {lead * scale, lead * scale + scale - 1}, true);
    // Runs of digits too long to be kept as a whole number are read one by one.
    readAll(numbers + QStringLiteral(" AND number_tail IS NULL"), values, false);
    return highest;
}

bool Store::deleteRecord(const QString &firmId, const QString &collection, const QString &id)
{
    dropText(firmId, collection, id);
    int deleted = 0;
    runKept(QStringLiteral("DELETE FROM records WHERE firm_id = ? AND collection = ? AND id = ?"),
            {firmId, collection, id}, [&deleted](QSqlQuery &query) { deleted = query.numRowsAffected(); });
    return deleted > 0;
}

std::optional<Store::Remembered> Store::remembered(const QString &firmId, const QByteArray &key)
{
    std::optional<Remembered> remembered;
    runKept(QStringLiteral(
                "SELECT status, answer, user_id, digest FROM idempotency WHERE firm_id = ? AND key = ?"),
            {firmId, key}, [&remembered](QSqlQuery &query) {
                if (query.next())
                    remembered = Remembered {query.value(0).toInt(), query.value(1).toByteArray(),
                                             query.value(2).toString(), query.value(3).toByteArray()};
            });
    return remembered;
}

void Store::remember(const QString &firmId, const QByteArray &key, const Remembered &answer)
{
    runKept(QStringLiteral(
                "INSERT OR REPLACE INTO idempotency (firm_id, key, status, answer, created_at, user_id, "
                "digest) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {firmId, key, answer.status, answer.answer, QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
             answer.userId, answer.digest});
}

void Store::audit(const QString &actor, const QString &action, const QString &firmId, const QString &firmName,
                  const QString &target, const QJsonObject &details)
{
    runKept(QStringLiteral("INSERT INTO audit (at, actor, action, firm_id, firm_name, target, details) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?)"),
         {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), actor, action,
          firmId.isEmpty() ? QVariant() : QVariant(firmId),
          firmName.isEmpty() ? QVariant() : QVariant(firmName),
          target.isEmpty() ? QVariant() : QVariant(target), toText(details)});
}

QJsonArray Store::auditEntries(const QString &firmId, int limit)
{
    const QString columns =
        QStringLiteral("SELECT seq, at, actor, action, firm_id, firm_name, target, details FROM audit ");
    QSqlQuery query = firmId.isEmpty()
        ? exec(columns + QStringLiteral("ORDER BY seq DESC LIMIT ?"), {limit})
        : exec(columns + QStringLiteral("WHERE firm_id = ? ORDER BY seq DESC LIMIT ?"), {firmId, limit});
    QJsonArray result;
    const auto textOrNull = [&query](int column) {
        return query.value(column).isNull() ? QJsonValue() : QJsonValue(query.value(column).toString());
    };
    while (query.next()) {
        result.append(QJsonObject {{QStringLiteral("id"), QString::number(query.value(0).toLongLong())},
                                   {QStringLiteral("at"), query.value(1).toString()},
                                   {QStringLiteral("actor"), query.value(2).toString()},
                                   {QStringLiteral("action"), query.value(3).toString()},
                                   {QStringLiteral("firmId"), textOrNull(4)},
                                   {QStringLiteral("firmName"), textOrNull(5)},
                                   {QStringLiteral("target"), textOrNull(6)},
                                   {QStringLiteral("details"), toObject(query.value(7).toString())}});
    }
    return result;
}

void Store::createTokenSchema()
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS token_state (user_id TEXT PRIMARY KEY, "
                        "generation INTEGER NOT NULL, kept_token TEXT)"));
}

Store::TokenState Store::tokenState(const QString &userId)
{
    TokenState state;
    runKept(QStringLiteral("SELECT generation, kept_token FROM token_state WHERE user_id = ?"), {userId},
            [&state](QSqlQuery &query) {
                if (query.next())
                    state = TokenState {query.value(0).toLongLong(), query.value(1).toString()};
            });
    return state;
}

std::optional<Store::SignInState> Store::signInState(const QString &userId, const QString &firmId)
{
    std::optional<SignInState> state;
    runStatement(QStringLiteral("SELECT u.id, u.email, u.full_name, u.master, u.disabled, u.last_firm, "
                                "t.generation, t.kept_token, m.role FROM users u LEFT JOIN token_state t ON "
                                "t.user_id = u.id LEFT JOIN members m ON m.firm_id = ? AND m.user_id = u.id "
                                "WHERE u.id = ?"),
                 {firmId, userId}, [&state](sqlite3_stmt *row) {
                     state = SignInState {
                         UserRow {columnText(row, 0), columnText(row, 1), columnText(row, 2), {},
                                  sqlite3_column_int64(row, 3) != 0, sqlite3_column_int64(row, 4) != 0,
                                  columnText(row, 5)},
                         TokenState {sqlite3_column_int64(row, 6), columnText(row, 7)},
                         sqlite3_column_type(row, 8) == SQLITE_NULL ? std::nullopt
                                                                    : std::optional<QString>(columnText(row, 8))};
                 });
    return state;
}

void Store::endTokens(const QString &userId, const QString &keep)
{
    exec(QStringLiteral("INSERT INTO token_state (user_id, generation, kept_token) VALUES (?, 1, ?) "
                        "ON CONFLICT (user_id) DO UPDATE SET generation = generation + 1, "
                        "kept_token = excluded.kept_token"),
         {userId, keep.isEmpty() ? QVariant() : QVariant(keep)});
}

} // namespace orvane::devserver

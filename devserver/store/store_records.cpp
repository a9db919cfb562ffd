// The records of every collection: JSON bodies per firm with the indexed columns kept beside them, their
// lists, look-ups and numbers.
#include "store/collection_defs.h"
#include "store/record_keys.h"
#include "store/run_statements.h"
#include "store/sql_binding.h"
#include "store/store.h"
#include "store/store_tables.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <sqlite3.h>

namespace orvane::devserver {

namespace storage {

// Columns kept beside each record's body so that lists and look-ups use indexes, in the order of
// kRecordColumns.
const QStringList kRecordColumns {QStringLiteral("kind"),
                                  QStringLiteral("number_key"),
                                  QStringLiteral("number_head"),
                                  QStringLiteral("number_tail"),
                                  QStringLiteral("party_id"),
                                  QStringLiteral("doc_date"),
                                  QStringLiteral("created_by"),
                                  QStringLiteral("assigned_to"),
                                  QStringLiteral("parent_id"),
                                  QStringLiteral("amount_total"),
                                  QStringLiteral("amount_open"),
                                  QStringLiteral("due_date"),
                                  QStringLiteral("amount_received"),
                                  QStringLiteral("pay_mode"),
                                  QStringLiteral("pay_bank"),
                                  QStringLiteral("split_parts"),
                                  QStringLiteral("amount_paid"),
                                  QStringLiteral("number_text")};

QVariant textOrNull(const QJsonValue &value)
{
    return value.isString() && !value.toString().isEmpty() ? QVariant(value.toString()) : QVariant();
}

} // namespace storage

namespace {

QVariant numberOrNull(const QJsonValue &value)
{
    return value.isDouble() ? QVariant(value.toDouble()) : QVariant();
}

// A JSON path naming one top-level key, or the empty text when the key cannot be named safely.
QString jsonPath(const QString &key)
{
    if (key.isEmpty() || key.contains(QLatin1Char('"')) || key.contains(QLatin1Char('\\')))
        return {};
    return QStringLiteral("$.\"") + key + QLatin1Char('"');
}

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

QString seenByCondition(const QString &row)
{
    // The parties assigned to him are found by their index; each entry is then kept by its own columns.
    return QStringLiteral("(%1.created_by = ? OR %1.party_id IN (SELECT assigned.id FROM records AS assigned "
                          "WHERE assigned.firm_id = ? AND assigned.collection = 'parties' AND "
                          "assigned.assigned_to = ?))")
        .arg(row);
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
    return {storage::textOrNull(body.value(typeKey)), key, head, tail,
            storage::textOrNull(body.value(QStringLiteral("partyId"))),
            storage::textOrNull(body.value(dateKey)),
            storage::textOrNull(body.value(QStringLiteral("createdBy"))),
            storage::textOrNull(body.value(QStringLiteral("assignedUserId"))),
            parentKey.isEmpty() ? QVariant() : storage::textOrNull(body.value(parentKey)),
            // A document's total, a payment's amount as it was made.
            numberOrNull(body.value(collection == QLatin1String("payments") ? QStringLiteral("amount")
                                                                            : QStringLiteral("total"))),
            numberOrNull(body.value(QStringLiteral("balance"))),
            QDate::fromString(body.value(QStringLiteral("dueDate")).toString(), Qt::ISODate).isValid()
                ? QVariant(body.value(QStringLiteral("dueDate")).toString())
                : QVariant(),
            numberOrNull(body.value(QStringLiteral("received"))),
            storage::textOrNull(body.value(QStringLiteral("paymentMode"))),
            storage::textOrNull(body.value(QStringLiteral("bankAccountId"))),
            body.value(QStringLiteral("payments")).toArray().size(), paid,
            number.isString() ? QVariant(number.toString()) : QVariant()};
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
    for (auto it = storage::searchedCollections().cbegin(); it != storage::searchedCollections().cend(); ++it)
        exec(runs::deleteSearchTextOfRun(storage::textTable(it.key())), {first, last, firmId, it.key()});
    exec(runs::deleteRecordsOfRun(), {first, last, firmId});
}

QList<QJsonObject> Store::records(const QString &firmId, const QString &collection)
{
    QList<QJsonObject> result;
    QSqlQuery query =
        exec(QStringLiteral("SELECT body FROM records WHERE firm_id = ? AND collection = ? ORDER BY seq"),
             {firmId, collection});
    while (query.next())
        result.append(storage::toObject(query.value(0).toString()));
    return result;
}

QStringList Store::idsInEveryFirm(const QString &collection)
{
    QStringList ids;
    QSqlQuery listed = exec(QStringLiteral("SELECT id FROM records WHERE collection = ?"), {collection});
    while (listed.next())
        ids.append(listed.value(0).toString());
    return ids;
}

std::optional<QJsonObject> Store::record(const QString &firmId, const QString &collection, const QString &id)
{
    std::optional<QJsonObject> record;
    runStatement(QStringLiteral("SELECT body FROM records WHERE firm_id = ? AND collection = ? AND id = ?"),
                 {firmId, collection, id},
                 [&record](sqlite3_stmt *row) { record = storage::objectOf(row, 0); });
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
                         json.isEmpty() ? storage::toJsonText(body) : json};
    values += recordColumns(collection, body);
    static const QString insert = QStringLiteral("INSERT INTO records (firm_id, collection, id, body, ")
        + storage::kRecordColumns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?, ?, ?, ?")
        + QStringLiteral(", ?").repeated(storage::kRecordColumns.size()) + QLatin1Char(')');
    runStatement(insert, values);
    writeText(sqlite3_last_insert_rowid(m_database), collection, body);
}

void Store::updateRecord(const QString &firmId, const QString &collection, const QJsonObject &body,
                         const QByteArray &json)
{
    const QString id = body.value(QStringLiteral("id")).toString();
    const QVariantList columns = recordColumns(collection, body);
    // The stored row's indexed columns: only those that change are written, so that a change of the body
    // alone (an item's stock, a party's balance) moves no index entry.
    static const QString stored = QStringLiteral("SELECT seq, ")
        + storage::kRecordColumns.join(QStringLiteral(", "))
        + QStringLiteral(" FROM records WHERE firm_id = ? AND collection = ? AND id = ?");
    std::optional<qint64> row;
    QVariantList before;
    runStatement(stored, {firmId, collection, id}, [&](sqlite3_stmt *statement) {
        row = sqlite3_column_int64(statement, 0);
        for (qsizetype i = 0; i < storage::kRecordColumns.size(); ++i)
            before.append(storage::columnValue(statement, static_cast<int>(i) + 1));
    });
    if (!row)
        return;
    QString assignments = QStringLiteral("body = ?");
    QVariantList values {json.isEmpty() ? storage::toJsonText(body) : json};
    for (qsizetype i = 0; i < storage::kRecordColumns.size(); ++i) {
        if (sameColumn(before[i], columns[i]))
            continue;
        assignments += QStringLiteral(", ") + storage::kRecordColumns[i] + QStringLiteral(" = ?");
        values.append(columns[i]);
    }
    values.append(*row);
    runStatement(QStringLiteral("UPDATE records SET ") + assignments + QStringLiteral(" WHERE seq = ?"),
                 values);
    const QStringList &keys = searchedKeys(collection);
    if (keys.isEmpty())
        return;
    // A change that leaves the searched keys as they were (a party's balance, say) leaves its text alone.
    bool same = false;
    const QString text = storage::searchedText(keys, body);
    runStatement(QStringLiteral("SELECT text FROM ") + storage::textTable(collection)
                     + QStringLiteral(" WHERE rowid = ?"),
                 {*row}, [&](sqlite3_stmt *statement) { same = storage::columnText(statement, 0) == text; });
    if (same)
        return;
    runKept(QStringLiteral("DELETE FROM ") + storage::textTable(collection)
                + QStringLiteral(" WHERE rowid = ?"),
            {*row});
    writeText(*row, collection, body);
}

QList<QJsonObject> Store::findRecords(const QString &firmId, const QString &collection,
                                      const RecordQuery &query)
{
    QList<QJsonObject> result;
    QSqlQuery rows = selectRecords(QStringLiteral("body"), firmId, collection, query);
    while (rows.next())
        result.append(storage::toObject(rows.value(0).toString()));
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
    storage::bindValues(m_database, statement, select.values, select.sql);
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
        throw std::runtime_error("Cannot run " + select.sql.toStdString() + ": "
                                 + sqlite3_errmsg(m_database));
    result.append(']');
    return result;
}

qint64 Store::warmUp()
{
    // The indexes the lists and the numbers walk, read through once.
    for (const char *index : {"records_by_kind_date", "records_by_date"})
        exec(QStringLiteral("SELECT COUNT(*) FROM records INDEXED BY ") + QLatin1String(index));
    // And the parties' entries, which a party's transactions walk, counting the longest party's on the way.
    qint64 longest = 0;
    QSqlQuery entries =
        exec(QStringLiteral("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM party_entries GROUP BY party)"));
    if (entries.next())
        longest = entries.value(0).toLongLong();
    exec(QStringLiteral(
        "SELECT COUNT(*) FROM records INDEXED BY records_by_number_tail WHERE number_head IS NOT NULL"));
    // The newest documents' bodies, spliced as a list is: twice, as the memory of the first large answer on a
    // thread goes back to the system and a later one's stays at hand.
    sqlite3_stmt *statement = keptStatement(QStringLiteral(
        "SELECT body FROM records WHERE collection = 'invoices' ORDER BY seq DESC LIMIT 2000"));
    for (int round = 0; round < 2; ++round) {
        QByteArray spliced(1, '[');
        while (sqlite3_step(statement) == SQLITE_ROW) {
            spliced.append(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                           sqlite3_column_bytes(statement, 0));
            spliced.append(',');
        }
        sqlite3_reset(statement);
    }
    return longest;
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
    if (!query.seenBy.isEmpty()) {
        sql += QStringLiteral(" AND ") + seenByCondition(QStringLiteral("records"));
        values += QVariantList {query.seenBy, firmId, query.seenBy};
    }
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
    // The whole number after the prefix, when it is all digits and one the series can go on from; -1
    // otherwise. One past the series' end (kept from before such numbers were refused) would end the series:
    // it does not count.
    const auto after = [&prefix](const QString &number) -> qint64 {
        if (!number.startsWith(prefix))
            return -1;
        const QString tail = number.mid(prefix.size());
        bool ok = false;
        const qint64 value = tail.toLongLong(&ok);
        const bool allDigits = !tail.isEmpty() && std::all_of(tail.begin(), tail.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        return ok && allDigits && value < kSeriesNumbersBelow ? value : -1;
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
        // A tail too long for the index (19 digits and more) is past the series' end: it does not count.
        return highest;
    }
    // A number that begins with the prefix and goes on in digits has the prefix's own head, and its last
    // run of digits begins with the prefix's own digits.
    const QString head = splitNumber(prefix).head;
    const QString digits = prefix.mid(head.size());
    values.append(head.isEmpty() ? QStringLiteral("") : head);
    const QString numbers =
        QStringLiteral(
            "SELECT json_extract(body, '$.number') FROM records WHERE firm_id = ? AND collection = ? AND ")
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

} // namespace orvane::devserver

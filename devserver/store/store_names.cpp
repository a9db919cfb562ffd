// Which record names which: every text a record holds under a key ending in "Id" (or in a list under a key
// ending in "Ids") is noted with the record, kept by triggers on every write, so that what names a record is
// found without reading the records.
#include "store/run_statements.h"
#include "store/sql_binding.h"
#include "store/store.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

#include <sqlite3.h>

namespace orvane::devserver {

namespace {

// The layout of the names (Store::createNames).
const QByteArray kNamesLayout = QByteArrayLiteral("1");

// The texts the body in `row` ("NEW", "OLD" or a table's name) names records by. A body without "Id" in it
// (most parties, say) is not walked at all: looking for two letters costs far less than walking the JSON.
QString namesIn(const QString &row)
{
    return QStringLiteral(
               "json_tree(CASE WHEN instr(%1.body, 'Id') > 0 THEN %1.body ELSE '{}' END) j WHERE j.type = "
               "'text' AND j.atom <> '' AND (j.key GLOB '*Id' OR (typeof(j.key) = 'integer' AND j.path GLOB "
               "'*Ids'))")
        .arg(row);
}

} // namespace

void Store::createNames(bool refill)
{
    QSqlQuery parts = exec(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('record_names', "
                       "'record_names_by_named', 'names_on_insert', 'names_on_delete', 'names_on_update')"));
    const bool whole = parts.next() && parts.value(0).toInt() == 5;
    parts.finish();
    if (whole && !refill && meta(QStringLiteral("record-names")) == kNamesLayout)
        return;
    begin();
    try {
        for (const char *trigger : {"names_on_insert", "names_on_delete", "names_on_update"})
            exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger));
        exec(QStringLiteral("DROP TABLE IF EXISTS record_names"));
        // By the naming record, to take its names away with it; by the name, to find what names a record.
        exec(QStringLiteral(
            "CREATE TABLE record_names (seq INTEGER NOT NULL, named TEXT NOT NULL, firm_id TEXT "
            "NOT NULL, PRIMARY KEY (seq, named)) WITHOUT ROWID"));
        exec(QStringLiteral("CREATE INDEX record_names_by_named ON record_names (firm_id, named)"));
        exec(QStringLiteral(
                 "INSERT OR IGNORE INTO record_names SELECT r.seq, j.atom, r.firm_id FROM records r, ")
             + namesIn(QStringLiteral("r")));
        exec(QStringLiteral(
                 "CREATE TRIGGER names_on_insert AFTER INSERT ON records BEGIN INSERT OR IGNORE INTO "
                 "record_names SELECT NEW.seq, j.atom, NEW.firm_id FROM ")
             + namesIn(QStringLiteral("NEW")) + QStringLiteral("; END"));
        exec(QStringLiteral("CREATE TRIGGER names_on_delete AFTER DELETE ON records BEGIN DELETE FROM "
                            "record_names WHERE seq = OLD.seq; END"));
        // A change that leaves the body as it was leaves its names alone.
        exec(QStringLiteral("CREATE TRIGGER names_on_update AFTER UPDATE OF body, firm_id ON records WHEN "
                            "OLD.body IS NOT NEW.body OR OLD.firm_id IS NOT NEW.firm_id BEGIN DELETE FROM "
                            "record_names WHERE seq = OLD.seq; INSERT OR IGNORE INTO record_names SELECT "
                            "NEW.seq, j.atom, NEW.firm_id FROM ")
             + namesIn(QStringLiteral("NEW")) + QStringLiteral("; END"));
        setMeta(QStringLiteral("record-names"), kNamesLayout);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

int Store::countNamedBy(const QString &firmId, const QString &id, const QString &collection)
{
    int count = 0;
    runStatement(
        QStringLiteral("SELECT COUNT(DISTINCT n.seq) FROM record_names n INDEXED BY record_names_by_named "
                       "JOIN records r ON r.seq = n.seq WHERE n.firm_id = ? AND n.named = ? AND "
                       "r.collection = ?"),
        {firmId, id, collection},
        [&count](sqlite3_stmt *statement) { count = sqlite3_column_int(statement, 0); });
    return count;
}

QStringList Store::idsInFirm(const QString &firmId, const QString &collection)
{
    QStringList ids;
    runStatement(QStringLiteral("SELECT id FROM records WHERE firm_id = ? AND collection = ?"),
                 {firmId, collection},
                 [&ids](sqlite3_stmt *row) { ids.append(storage::columnText(row, 0)); });
    return ids;
}

QList<QJsonObject> Store::recordsNaming(const QString &firmId, const QString &collection, const QString &id)
{
    QList<QJsonObject> result;
    runStatement(
        QStringLiteral("SELECT DISTINCT r.seq, r.body FROM record_names n INDEXED BY "
                       "record_names_by_named JOIN records r ON r.seq = n.seq WHERE n.firm_id = ? AND "
                       "n.named = ? AND r.collection = ? ORDER BY r.seq"),
        {firmId, id, collection}, [&result](sqlite3_stmt *row) { result.append(storage::objectOf(row, 1)); });
    return result;
}

std::vector<Store::RunRecord>
Store::recordsInRun(const QString &firmId, qint64 first, qint64 last,
                    const std::function<bool(qint64, const QString &, const QString &)> &holds)
{
    std::vector<RunRecord> records;
    QHash<QString, std::size_t> byId;
    runStatement(
        runs::recordsOfRun(), {first, last, firmId}, [&](sqlite3_stmt *statement) {
            records.push_back({sqlite3_column_int64(statement, 0), storage::columnText(statement, 1),
                               storage::columnText(statement, 2), storage::columnText(statement, 3),
                               sqlite3_column_int(statement, 4) != 0});
        });
    for (std::size_t i = 0; i < records.size(); ++i)
        byId.insert(records[i].id, i);
    std::vector<std::size_t> newlyUsed;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].inUse)
            newlyUsed.push_back(i);
    }
    // Named by a record written before or after the run, by collection of the naming record.
    runStatement(runs::namedFromOutsideTheRun(), {first, last, firmId}, [&](sqlite3_stmt *statement) {
        const qint64 seq = sqlite3_column_int64(statement, 0);
        const auto it = std::lower_bound(records.begin(), records.end(), seq,
                                         [](const RunRecord &r, qint64 s) { return r.seq < s; });
        if (it == records.end() || it->seq != seq || it->inUse)
            return;
        if (!holds(sqlite3_column_int64(statement, 1), storage::columnText(statement, 2), it->collection)) {
            it->namedElsewhere = true;
            return;
        }
        it->inUse = true;
        newlyUsed.push_back(std::size_t(it - records.begin()));
    });
    // And what those in use name within the run, until no more are found.
    while (!newlyUsed.empty()) {
        const qint64 seq = records[newlyUsed.back()].seq;
        newlyUsed.pop_back();
        QStringList named;
        runStatement(QStringLiteral("SELECT named FROM record_names WHERE seq = ?"), {seq},
                     [&named](sqlite3_stmt *statement) { named.append(storage::columnText(statement, 0)); });
        for (const QString &id : named) {
            const auto it = byId.constFind(id);
            if (it == byId.constEnd() || records[*it].inUse)
                continue;
            records[*it].inUse = true;
            newlyUsed.push_back(*it);
        }
    }
    return records;
}

} // namespace orvane::devserver

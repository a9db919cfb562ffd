#pragma once

#include <QString>

namespace orvane::devserver::runs {

// The statements over a run of records: what one piece of long work (an import, a restore) stored one after
// another, numbered from `first` to `last` in the firm. Each reads the run by its numbers, a share at a time,
// so that a share costs the same in a small company and in one of a million records. Left to itself, SQLite
// prefers any index on the firm to a range of numbers, and so read the whole company for every share (and,
// joined to the names, all the company's names for each of the share's records): the run's records are read
// NOT INDEXED, by their numbers, and a join goes in the order it is written (CROSS JOIN).

// The run's records by number (?1 to ?2 in firm ?3): their number, collection, id, name and whether they
// were changed since.
inline QString recordsOfRun()
{
    return QStringLiteral("SELECT seq, collection, id, CASE json_type(body, '$.name') WHEN 'text' THEN "
                          "json_extract(body, '$.name') END, json_type(body, '$.updatedAt') IS NOT NULL "
                          "FROM records NOT INDEXED WHERE seq BETWEEN ? AND ? AND firm_id = ? ORDER BY seq");
}

// The records outside the run (?1 to ?2 in firm ?3) that name one of it: the named one's number, the
// naming one's number and collection.
inline QString namedFromOutsideTheRun()
{
    return QStringLiteral(
        "SELECT r.seq, o.seq, o.collection FROM records r NOT INDEXED CROSS JOIN record_names n "
        "INDEXED BY record_names_by_named ON n.firm_id = r.firm_id AND n.named = r.id CROSS "
        "JOIN records o ON o.seq = n.seq WHERE r.seq BETWEEN ?1 AND ?2 AND r.firm_id = ?3 AND "
        "(n.seq < ?1 OR n.seq > ?2)");
}

// Deletes the run's search texts in `table` of collection ?4 (?1 to ?2 in firm ?3).
inline QString deleteSearchTextOfRun(const QString &table)
{
    return QStringLiteral("DELETE FROM ") + table
        + QStringLiteral(" WHERE rowid IN (SELECT seq FROM records NOT INDEXED WHERE seq BETWEEN ? AND ? AND "
                         "firm_id = ? AND collection = ?)");
}

// Deletes the run's records (?1 to ?2 in firm ?3).
inline QString deleteRecordsOfRun()
{
    return QStringLiteral("DELETE FROM records NOT INDEXED WHERE seq BETWEEN ? AND ? AND firm_id = ?");
}

// The names of the firm's records of one collection whose ids come after an id (?3 in firm ?1, collection
// ?2), at most ?4 of them in the order of their ids, each with its id: what an import reads of the names the
// firm has, a page at a time. Each page is a range of the index that keeps the ids one of a kind, so that a
// page costs the same in a firm of a million records; paged in the order written, which no index keeps by
// firm and collection, every page sorted the whole rest of the collection again.
inline QString namesAfter()
{
    return QStringLiteral("SELECT id, CASE json_type(body, '$.name') WHEN 'text' THEN json_extract(body, "
                          "'$.name') END FROM records WHERE firm_id = ? AND collection = ? AND id > ? "
                          "ORDER BY id LIMIT ?");
}

} // namespace orvane::devserver::runs

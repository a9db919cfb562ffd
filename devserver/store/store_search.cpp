// The searched texts of the records, found by any three characters in a row.
#include "store/sql_binding.h"
#include "store/store.h"
#include "store/store_tables.h"

#include <QHash>

namespace orvane::devserver {

namespace storage {

// The searched text of a record: its searched keys' texts, case-folded, one a line.
QString searchedText(const QStringList &keys, const QJsonObject &body)
{
    QString text;
    for (const QString &key : keys) {
        // The line break keeps a search from matching across two keys: name "Ravi" and phone "98"
        // give "ravi\n98", where "vi9" finds nothing. A first key that is empty adds no leading
        // break.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        // A key that is missing or not a string adds an empty text.
        text += body.value(key).toString().toCaseFolded();
    }
    return text;
}

// The searched collections and the keys searched in each.
const QHash<QString, QStringList> &searchedCollections()
{
    static const QHash<QString, QStringList> keys {
        {QStringLiteral("parties"),
         {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("gstin")}},
        {QStringLiteral("items"),
         {QStringLiteral("name"), QStringLiteral("itemCode"), QStringLiteral("hsnCode")}},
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

} // namespace storage

const QStringList &searchedKeys(const QString &collection)
{
    // Static, because the function returns a reference that must outlive the call. Callers read an
    // empty list as "this collection has no text table".
    static const QStringList none;
    const auto it = storage::searchedCollections().constFind(collection);
    return it == storage::searchedCollections().cend() ? none : *it;
}

// From here on writeText gathers texts in memory, until writeHeldTexts inserts them or
// dropHeldTexts forgets them.
void Store::holdTexts()
{
    m_holdingTexts = true;
}

void Store::writeHeldTexts()
{
    m_holdingTexts = false;
    // The list is emptied before the first insert, so a later call cannot write the same texts
    // again.
    std::vector<HeldText> held = std::exchange(m_heldTexts, {});
    for (const HeldText &text : held)
        runStatement(QStringLiteral("INSERT INTO ") + storage::textTable(text.collection)
                         + QStringLiteral(" (rowid, text) VALUES (?, ?)"),
                     {text.seq, text.text});
}

void Store::dropHeldTexts()
{
    m_holdingTexts = false;
    m_heldTexts.clear();
}

// Only inserts, so a record whose text changes needs its old row taken away by dropText first.
// Collections without searched keys are passed over.
void Store::writeText(qint64 seq, const QString &collection, const QJsonObject &body)
{
    const QStringList &keys = searchedKeys(collection);
    if (!keys.isEmpty() && m_holdingTexts)
        m_heldTexts.push_back({seq, collection, storage::searchedText(keys, body)});
    else if (!keys.isEmpty())
        runStatement(QStringLiteral("INSERT INTO ") + storage::textTable(collection)
                         + QStringLiteral(" (rowid, text) VALUES (?, ?)"),
                     {seq, storage::searchedText(keys, body)});
}

void Store::dropText(const QString &firmId, const QString &collection, const QString &id)
{
    // The row is found through the record's seq, so this must run while the record is still in the
    // records table; afterwards the subquery finds nothing and the text stays behind.
    if (!searchedKeys(collection).isEmpty())
        runKept(QStringLiteral("DELETE FROM ") + storage::textTable(collection)
                    + QStringLiteral(
                        " WHERE rowid = (SELECT seq FROM records WHERE firm_id = ? AND collection = ? "
                        "AND id = ?)"),
                {firmId, collection, id});
}

QList<QJsonObject> Store::searchRecords(const QString &firmId, const QString &collection, const QString &text,
                                        const RecordQuery &scope,
                                        const std::function<bool(const QJsonObject &)> &accept, int limit)
{
    QList<QJsonObject> result;
    // The text tables compare case exactly, so the text is folded just as searchedText folds what
    // it stores.
    const QString folded = text.toCaseFolded();
    if (folded.isEmpty() || limit <= 0)
        return result;
    // Three characters or more are looked up by their trigrams; shorter texts are looked for in the
    // searched texts alone, which are small beside the records.
    const bool byTrigram = folded.toUcs4().size() >= 3;
    // The collection's name becomes part of the SQL below, so only names listed in
    // searchedCollections may get past this point.
    if (searchedKeys(collection).isEmpty())
        return result;
    QString sql = QStringLiteral("SELECT r.body FROM ") + storage::textTable(collection)
        + QStringLiteral(" t JOIN records r ON r.seq = t.rowid WHERE ")
        + (byTrigram ? QStringLiteral("t.text MATCH ?") : QStringLiteral("instr(t.text, ?) > 0"))
        + QStringLiteral(" AND r.firm_id = ? AND r.collection = ?");
    // In quotes the text is one FTS5 phrase, so words like OR and signs like * are searched for as
    // written. Quotes inside are doubled: 5" pipe becomes "5"" pipe". The instr search takes the
    // text as it is.
    QVariantList values {byTrigram ? QLatin1Char('"')
                                 + QString(folded).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                                 + QLatin1Char('"')
                                   : folded,
                         firmId, collection};
    // Each filter adds its condition and its values together, since the placeholders are bound by
    // position.
    if (!scope.createdBy.isEmpty()) {
        sql += QStringLiteral(" AND r.created_by = ?");
        values.append(scope.createdBy);
    }
    if (!scope.assignedTo.isEmpty()) {
        sql += QStringLiteral(" AND r.assigned_to = ?");
        values.append(scope.assignedTo);
    }
    if (!scope.seenBy.isEmpty()) {
        sql += QStringLiteral(" AND ") + seenByCondition(QStringLiteral("r"));
        // The values stand in the order of the placeholders in seenByCondition: the user, the
        // firm, the user again.
        values += QVariantList {scope.seenBy, firmId, scope.seenBy};
    }
    // Rowid is the record's seq, so the matches come in ascending seq.
    QSqlQuery rows = exec(sql + QStringLiteral(" ORDER BY t.rowid"), values);
    // The limit counts accepted records, not rows: with a limit of 2 and the first match refused,
    // a third row is read. Size is tested first, so no row is fetched once the result is full.
    while (result.size() < limit && rows.next()) {
        QJsonObject record = storage::toObject(rows.value(0).toString());
        if (accept(record))
            result.append(std::move(record));
    }
    return result;
}

} // namespace orvane::devserver

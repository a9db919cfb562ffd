/*
 * Answers bookkeeping questions for one firm by running SELECT statements and turning the rows
 * into lists, hashes, JSON objects or callback calls. Figures come either from the records table,
 * where a collection column separates parties, items, invoices and payments, or from totals tables
 * that are summed further or read as they stand. Most methods go through exec and a QSqlQuery,
 * while the document readers and the key search step a raw sqlite3 statement through runStatement.
 * Placeholders are positional, so wherever SQL is added conditionally the values must be appended
 * in the same order as the question marks.
 */
#include "store/books_tables.h"

#include "store/store_tables.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QVariantList>

#include <sqlite3.h>

namespace orvane::devserver {

// An empty assignedTo lists all parties of the firm; otherwise only those assigned to that user. A
// party whose body has no balance is still listed, with 0, because a NULL column converts to 0.0.
QList<QPair<QString, double>> BooksTables::partyBalances(const QString &firmId, const QString &assignedTo)
{
    QVariantList values {firmId};
    QString sql =
        QStringLiteral("SELECT id, json_extract(body, '$.balance') FROM records WHERE firm_id = ? AND "
                       "collection = 'parties'");
    if (!assignedTo.isEmpty()) {
        sql += QStringLiteral(" AND assigned_to = ?");
        values.append(assignedTo);
    }
    QList<QPair<QString, double>> balances;
    QSqlQuery parties = exec(sql, values);
    while (parties.next())
        balances.append({parties.value(0).toString(), parties.value(1).toDouble()});
    return balances;
}

// The json_type test keeps only openings stored as JSON numbers, so a missing, null or text value
// drops the party from the list. An opening of 0 is kept, unlike in partyOpeningsDated.
QList<QPair<QString, double>> BooksTables::partyOpenings(const QString &firmId)
{
    QList<QPair<QString, double>> openings;
    QSqlQuery rows =
        exec(QStringLiteral("SELECT id, json_extract(body, '$.openingBalance') FROM records WHERE "
                            "firm_id = ? AND collection = 'parties' AND json_type(body, "
                            "'$.openingBalance') IN ('integer', 'real')"),
             {firmId});
    while (rows.next())
        openings.append({rows.value(0).toString(), rows.value(1).toDouble()});
    return openings;
}

// The comparison with 0 drops zero openings and also missing ones, since NULL <> 0 is not true in
// SQL. Each entry carries both the opening's own date, empty if the body has none, and the first
// ten characters of createdAt, the day part of an ISO timestamp.
QList<BooksTables::DatedOpening> BooksTables::partyOpeningsDated(const QString &firmId)
{
    QList<DatedOpening> openings;
    QSqlQuery rows =
        exec(QStringLiteral("SELECT id, json_extract(body, '$.openingBalance'), json_extract(body, "
                            "'$.openingBalanceDate'), substr(json_extract(body, '$.createdAt'), 1, 10) FROM "
                            "records WHERE firm_id = ? AND collection = 'parties' AND json_extract(body, "
                            "'$.openingBalance') <> 0"),
             {firmId});
    while (rows.next())
        openings.append({rows.value(0).toString(), rows.value(1).toDouble(), rows.value(2).toString(),
                         rows.value(3).toString()});
    return openings;
}

// Returns one signed entry per record, not a sum per party. A sale of 1000 with 400 paid gives
// +600, a credit note of 300 with nothing paid gives -300, and an incoming payment of 500 gives
// -500.
QList<BooksTables::PartyMove> BooksTables::salesMovesApart(const QString &firmId, const QString &enteredBy)
{
    // Without enteredBy only records that name no party are wanted.
    QString others = QStringLiteral(" AND party_id IS NULL");
    QVariantList values {firmId};
    if (!enteredBy.isEmpty()) {
        // With enteredBy the rows are those this user created, less the ones whose party is
        // assigned to the same user. The separate IS NULL test is needed because NULL NOT IN (...)
        // is not true for a non-empty list, which would lose the records without a party.
        others = QStringLiteral(" AND created_by = ? AND (party_id IS NULL OR party_id NOT IN (SELECT "
                                "assigned.id FROM records AS assigned WHERE assigned.firm_id = ? AND "
                                "assigned.collection = 'parties' AND assigned.assigned_to = ?))");
        values += QVariantList {enteredBy, firmId, enteredBy};
    }
    // The OR between invoices and payments sits inside its own parentheses so that the firm test
    // and the appended condition apply to both branches.
    QSqlQuery entered =
        exec(QStringLiteral("SELECT party_id, CASE WHEN collection = 'payments' THEN -IFNULL(amount_paid, 0) "
                            "ELSE (CASE kind WHEN 'sale' THEN 1 ELSE -1 END) * (IFNULL(amount_total, 0) - "
                            "IFNULL(amount_paid, 0)) END FROM records WHERE firm_id = ? AND ((collection = "
                            "'invoices' AND (kind = 'sale' OR kind = 'credit_note')) OR (collection = "
                            "'payments' AND kind = 'in'))")
                 + others,
             values);
    QList<PartyMove> moves;
    while (entered.next()) {
        PartyMove move;
        // A record without a party leaves partyId as PartyMove initialises it.
        if (!entered.value(0).isNull())
            move.partyId = entered.value(0).toString();
        move.amount = entered.value(1).toDouble();
        moves.append(move);
    }
    return moves;
}

// Sums signed movements per party for the given kinds, optionally for a single party. Parties
// without a matching record are absent from the hash, so a lookup must allow for a missing key.
QHash<QString, double> BooksTables::partyMovesOfKinds(const QString &firmId, const QStringList &kinds,
                                                      const QString &partyId)
{
    QStringList quoted;
    for (const QString &kind : kinds)
        quoted.append(QLatin1Char('\'') + kind + QLatin1Char('\''));
    // Payments add their amount whatever their kind, debit notes add their unpaid part and
    // purchases subtract theirs; other invoice kinds count as 0. A purchase of 1000 with 400 paid
    // gives -600, and a later payment of 600 brings the party back to 0.
    QString sql =
        QStringLiteral(
            "SELECT party_id, TOTAL(CASE WHEN collection = 'payments' THEN IFNULL(amount_paid, 0) "
            "ELSE (CASE kind WHEN 'debit_note' THEN 1 WHEN 'purchase' THEN -1 ELSE 0 END) * "
            "(IFNULL(amount_total, 0) - IFNULL(amount_paid, 0)) END) FROM records WHERE firm_id = ? "
            "AND (collection = 'invoices' OR collection = 'payments') AND kind IN (%1) AND party_id IS "
            "NOT NULL")
            .arg(quoted.join(QStringLiteral(", ")));
    QVariantList values {firmId};
    if (!partyId.isEmpty()) {
        sql += QStringLiteral(" AND party_id = ?");
        values.append(partyId);
    }
    QHash<QString, double> moved;
    QSqlQuery rows = exec(sql + QStringLiteral(" GROUP BY party_id"), values);
    while (rows.next())
        moved.insert(rows.value(0).toString(), rows.value(1).toDouble());
    return moved;
}

// A party can have several rows in totals_owed, so they are added up here to give one entry per
// party.
QList<QPair<QString, double>> BooksTables::owedByParty(const QString &firmId)
{
    QList<QPair<QString, double>> owed;
    QSqlQuery rows = exec(
        QStringLiteral("SELECT party_id, TOTAL(owed) FROM totals_owed WHERE firm_id = ? GROUP BY party_id"),
        {firmId});
    while (rows.next())
        owed.append({rows.value(0).toString(), rows.value(1).toDouble()});
    return owed;
}

BooksTables::OwedApart BooksTables::owedApart(const QString &firmId)
{
    QSqlQuery totals = exec(QStringLiteral("SELECT TOTAL(receivable), TOTAL(receivers), TOTAL(payable), "
                                           "TOTAL(payers) FROM totals_alone WHERE firm_id = ?"),
                            {firmId});
    // An aggregate without GROUP BY yields exactly one row, and TOTAL gives 0.0 over no rows, so a
    // firm with no totals reads as four zeros. The call is still needed, because a QSqlQuery
    // starts before its first row.
    totals.next();
    return {totals.value(0).toDouble(), totals.value(1).toDouble(), totals.value(2).toDouble(),
            totals.value(3).toDouble()};
}

// Both bounds are inclusive and compared as text, which follows calendar order only for dates
// written year first. Days without a sale are left out rather than returned as 0, so a caller
// drawing a continuous series has to fill the gaps.
QList<QPair<QString, double>> BooksTables::dailySales(const QString &firmId, const QString &from,
                                                      const QString &to, const QString &seenBy)
{
    QString scope;
    QVariantList values {firmId, from, to};
    if (!seenBy.isEmpty()) {
        scope = QStringLiteral(" AND ") + seenByCondition(QStringLiteral("records"));
        // The condition from seenByCondition takes three values: the user, the firm and the user
        // again. They follow the dates because the condition is appended after the date bounds.
        values += QVariantList {seenBy, firmId, seenBy};
    }
    QList<QPair<QString, double>> days;
    QSqlQuery daily = exec(
        QStringLiteral("SELECT doc_date, TOTAL(amount_total) FROM records WHERE firm_id = ? AND collection "
                       "= 'invoices' AND kind = 'sale' AND doc_date >= ? AND doc_date <= ?")
            + scope + QStringLiteral(" GROUP BY doc_date ORDER BY doc_date"),
        values);
    while (daily.next())
        days.append({daily.value(0).toString(), daily.value(1).toDouble()});
    return days;
}

// Counts products at or below their minimum. Only items with a numeric minStock take part, and a
// stockQty that is missing or not a number counts as 0: with a minimum of 5 such an item is low,
// and so is one with exactly 5 in stock.
int BooksTables::lowStockItems(const QString &firmId)
{
    QSqlQuery low = exec(
        QStringLiteral("SELECT COUNT(*) FROM records WHERE firm_id = ? AND collection = 'items' AND kind = "
                       "'product' AND json_type(body, '$.minStock') IN ('integer', 'real') AND "
                       "(CASE WHEN json_type(body, '$.stockQty') IN ('integer', 'real') THEN "
                       "json_extract(body, '$.stockQty') ELSE 0 END) <= json_extract(body, '$.minStock')"),
        {firmId});
    return low.next() ? low.value(0).toInt() : 0;
}

// The rows are passed on as stored, without grouping, so the same mode can appear more than once,
// for instance with different banks.
QList<BooksTables::ReceivedByMode> BooksTables::receivedByMode(const QString &firmId, const QString &kind)
{
    QList<ReceivedByMode> received;
    QSqlQuery summed =
        exec(QStringLiteral(
                 "SELECT pay_mode, pay_bank, received FROM totals_received WHERE firm_id = ? AND kind = ?"),
             {firmId, kind});
    while (summed.next())
        received.append({summed.value(0).toString(), summed.value(1).toString(), summed.value(2).toDouble()});
    return received;
}

QList<QJsonObject> BooksTables::documentsPaidApart(const QString &firmId, const QString &kind)
{
    QList<QJsonObject> documents;
    // INDEXED BY makes SQLite refuse the statement if that index is missing or cannot serve the
    // query, instead of quietly scanning the table. A change to the index or to this condition
    // must therefore be matched in the other, and in documentsApart, which uses the same split and
    // cheque test.
    QSqlQuery rest =
        exec(QStringLiteral(
                 "SELECT body FROM records INDEXED BY records_money_apart WHERE firm_id = ? AND collection "
                 "= 'invoices' AND kind = ? AND (split_parts > 0 OR (amount_received > 0 AND pay_mode = "
                 "'cheque'))"),
             {firmId, kind});
    while (rest.next())
        documents.append(QJsonDocument::fromJson(rest.value(0).toString().toUtf8()).object());
    return documents;
}

// Gives each party its open total, its overdue total, the number of overdue invoices, and the
// earliest due date and earliest document date among the overdue ones. Either date is empty when
// no overdue invoice falls under that rule.
QList<BooksTables::OpenByParty> BooksTables::openInvoicesByParty(const QString &firmId, const QString &today,
                                                                 const QString &cutoff, bool dueDates,
                                                                 const QString &seenBy)
{
    // Dates are compared as written (yyyy-MM-dd), so that no invoice's date is worked on.
    const QString byDueDate = dueDates ? QStringLiteral("due_date <> ''") : QStringLiteral("0");
    // An invoice with a due date is late once that date is before today; the others are late when
    // their document date is before cutoff. With today 2024-05-10 and cutoff 2024-04-10, a due
    // date of 2024-05-09 is late and 2024-05-10 is not, while an undated one written on 2024-04-09
    // is late. The GLOB keeps out empty or malformed document dates, since an empty string sorts
    // before any cutoff. If dueDates is false the first branch is the constant 0 and only cutoff
    // decides.
    const QString overdue = QStringLiteral("(CASE WHEN ") + byDueDate
        + QStringLiteral(" THEN due_date < ? ELSE doc_date < ? AND doc_date GLOB "
                         "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' END)");
    // The CASE expressions have no ELSE, so rows that are not overdue become NULL, which TOTAL and
    // MIN skip.
    QString sql =
        QStringLiteral("SELECT party_id, TOTAL(open), TOTAL(CASE WHEN ") + overdue
        + QStringLiteral(" THEN open END), TOTAL(CASE WHEN ") + overdue
        + QStringLiteral(" THEN invoices END), MIN(CASE WHEN ") + overdue + QStringLiteral(" AND ")
        + byDueDate + QStringLiteral(" THEN due_date END), MIN(CASE WHEN ") + overdue
        + QStringLiteral(" AND NOT (") + byDueDate
        + QStringLiteral(
            ") THEN substr(doc_date, 1, 10) END) FROM totals_due WHERE firm_id = ? AND invoices > 0");
    const QVariantList dates {today, cutoff};
    // The overdue expression occurs four times above with two placeholders each, so the pair of
    // dates is bound four times before the firm. Adding or removing a use of it means changing
    // this list too.
    QVariantList values = dates + dates + dates + dates + QVariantList {firmId};
    if (!seenBy.isEmpty()) {
        sql += QStringLiteral(" AND ") + seenByCondition(QStringLiteral("totals_due"));
        values += QVariantList {seenBy, firmId, seenBy};
    }
    QList<OpenByParty> parties;
    QSqlQuery open = exec(sql + QStringLiteral(" GROUP BY party_id"), values);
    while (open.next())
        parties.append({open.value(0).toString(), open.value(1).toDouble(), open.value(2).toDouble(),
                        open.value(3).toDouble(), open.value(4).toString(), open.value(5).toString()});
    return parties;
}

// The order of these keys is a contract: readDocuments delivers the values in
// DocumentFigures::fromBody at the same positions, so inserting or moving a key shifts what
// readers find at an index. At least two keys are required, because json_extract returns an array
// only when given more than one path.
const QStringList &BooksTables::documentFiguresFromBody()
{
    static const QStringList keys {
        QStringLiteral("partyName"), QStringLiteral("cgst"),      QStringLiteral("sgst"),
        QStringLiteral("igst"),      QStringLiteral("cess"),      QStringLiteral("tcsAmount"),
        QStringLiteral("roundOff"),  QStringLiteral("tdsAmount"), QStringLiteral("loyaltyAmount")};
    return keys;
}

// Hands over invoices of all kinds, with both bounds included. No ORDER BY is given, so the
// callback must not rely on the sequence.
void BooksTables::documentsOfPeriod(const QString &firmId, const QString &from, const QString &to,
                                    const std::function<void(const DocumentFigures &)> &document)
{
    readDocuments(
        QStringLiteral("FROM records WHERE firm_id = ? AND collection = 'invoices' AND doc_date >= ? "
                       "AND doc_date <= ?"),
        {firmId, from, to}, document);
}

// Takes the same split and cheque documents as documentsPaidApart, but of all kinds, and as
// figures rather than whole bodies.
void BooksTables::documentsApart(const QString &firmId,
                                 const std::function<void(const DocumentFigures &)> &document)
{
    readDocuments(
        QStringLiteral("FROM records INDEXED BY records_money_apart WHERE firm_id = ? AND collection = "
                       "'invoices' AND (split_parts > 0 OR (amount_received > 0 AND pay_mode = "
                       "'cheque'))"),
        {firmId}, document);
}

// The from argument supplies everything after the column list, starting with the word FROM, and
// its placeholders must match values. Rows are handed to the callback one at a time, so a long
// period is not collected in memory here.
void BooksTables::readDocuments(const QString &from, const QVariantList &values,
                                const std::function<void(const DocumentFigures &)> &document)
{
    // Builds a single json_extract call with one path per key, so all body figures arrive together
    // as one JSON array in column 11.
    QString picked = QStringLiteral("json_extract(body");
    for (const QString &key : documentFiguresFromBody())
        picked += QStringLiteral(", '$.") + key + QLatin1Char('\'');
    picked += QLatin1Char(')');
    // The lambda below reads columns by number, so this list and those indexes must change
    // together.
    runStatement(QStringLiteral("SELECT seq, id, kind, doc_date, number_text, party_id, amount_total, "
                                "amount_received, pay_mode, pay_bank, split_parts, ")
                     + picked + QLatin1Char(' ') + from,
                 values, [&document](sqlite3_stmt *row) {
                     const auto columnText = [row](int column) {
                         // The text is fetched before its length because sqlite3_column_bytes then
                         // reports the size of that UTF-8 form. A NULL column becomes a null
                         // QString.
                         const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
                         return text ? QString::fromUtf8(text, sqlite3_column_bytes(row, column)) : QString();
                     };
                     DocumentFigures doc;
                     doc.seq = sqlite3_column_int64(row, 0);
                     doc.id = columnText(1);
                     doc.type = columnText(2);
                     doc.date = columnText(3);
                     doc.number = columnText(4);
                     doc.partyId = columnText(5);
                     doc.total = sqlite3_column_double(row, 6);
                     doc.received = sqlite3_column_double(row, 7);
                     doc.paymentMode = columnText(8);
                     doc.bankAccountId = columnText(9);
                     doc.splitParts = sqlite3_column_int64(row, 10);
                     // The values in the order asked for, as the body writes them (null where it has none).
                     doc.fromBody =
                         QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(
                                                                             sqlite3_column_text(row, 11)),
                                                                         sqlite3_column_bytes(row, 11)))
                             .array();
                     // The JSON text above was parsed straight from SQLite's buffer without a
                     // copy, which works because parsing is finished before the statement moves to
                     // its next row.
                     document(doc);
                 });
}

// A text search for the quoted key, meant as a coarse filter. The quotes keep a search for tax
// from matching taxRate, but a nested key or a string value equal to the key matches as well, so a
// caller that needs a top-level key must check the returned object.
QList<QJsonObject> BooksTables::recordsHoldingKey(const QString &firmId, const QString &collection,
                                                  const QString &key)
{
    QList<QJsonObject> holding;
    runStatement(QStringLiteral(
                     "SELECT body FROM records WHERE firm_id = ? AND collection = ? AND instr(body, ?) > 0"),
                 {firmId, collection, QString(QLatin1Char('"') + key + QLatin1Char('"'))},
                 [&holding](sqlite3_stmt *row) {
                     holding.append(QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(
                                                                           sqlite3_column_blob(row, 0)),
                                                                       sqlite3_column_bytes(row, 0)))
                                        .object());
                 });
    return holding;
}

} // namespace orvane::devserver

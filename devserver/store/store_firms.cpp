// Firms and their members.
#include "store/firms.h"
#include "store/running_totals.h"
#include "store/sql_binding.h"
#include "store/store.h"
#include "store/store_tables.h"

#include <QSet>

#include <sqlite3.h>

namespace orvane::devserver {

// Keeps each firm as a JSON body and its members as rows of firm, user and role, and clears away
// what belongs to a firm when it goes. Within a transaction, a firm once read is answered from
// m_firmsRead, so the methods here that write or delete firms empty that map first. Member changes
// leave it alone, since roles are read from the database.
std::optional<QJsonObject> Firms::firm(const QString &id)
{
    if (m_store.m_inTransaction) {
        if (const auto read = m_store.m_firmsRead.constFind(id); read != m_store.m_firmsRead.cend())
            return *read;
    }
    std::optional<QJsonObject> firm;
    runStatement(QStringLiteral("SELECT body FROM firms WHERE id = ?"), {id},
                 [&firm](sqlite3_stmt *row) { firm = storage::objectOf(row, 0); });
    // A firm that was not found is remembered too, as an empty optional, so asking again in the
    // transaction runs no second query.
    if (m_store.m_inTransaction)
        m_store.m_firmsRead.insert(id, firm);
    return firm;
}

QList<QJsonObject> Firms::firms()
{
    QList<QJsonObject> result;
    QSqlQuery query = exec(QStringLiteral("SELECT body FROM firms ORDER BY seq"));
    while (query.next())
        result.append(storage::toObject(query.value(0).toString()));
    return result;
}

// The first of "base (mark)", "base (mark, 2)", ... whose folded form is not in `taken`.
static QString freeName(const QString &base, const QString &mark, const QSet<QString> &taken)
{
    QString name = base + QStringLiteral(" (") + mark + QLatin1Char(')');
    // With base "Acme" and mark "copy", a taken "acme (copy)" leads to "Acme (copy, 2)", then
    // "Acme (copy, 3)". The bare base is never tried.
    for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
        name =
            base + QStringLiteral(" (") + mark + QStringLiteral(", ") + QString::number(n) + QLatin1Char(')');
    return name;
}

// Compares against the names of all firms, trimmed and case-folded, so " ACME (Copy) " blocks
// "Acme (copy)".
QString Firms::unusedFirmName(const QString &base, const QString &mark)
{
    QSet<QString> taken;
    for (const QJsonObject &firm : firms())
        taken.insert(firm.value(QStringLiteral("name")).toString().trimmed().toCaseFolded());
    return freeName(base, mark, taken);
}

// Looks only at the firms this user belongs to, so the result may equal the name of a firm he is
// not in. A membership whose firm has no row is passed over.
QString Firms::unusedFirmName(const QString &base, const QString &mark, const QString &userId)
{
    QSet<QString> taken;
    for (const MemberRow &membership : firmsOf(userId)) {
        if (const auto firm = this->firm(membership.firmId))
            taken.insert(firm->value(QStringLiteral("name")).toString().trimmed().toCaseFolded());
    }
    return freeName(base, mark, taken);
}

void Firms::saveFirm(const QJsonObject &firm)
{
    m_store.m_firmsRead.clear();
    // A conflict updates the row in place, so a saved firm keeps its seq and with it its place in
    // firms().
    exec(
        QStringLiteral(
            "INSERT INTO firms (id, body) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET body = excluded.body"),
        {firm.value(QStringLiteral("id")).toString(), storage::toText(firm)});
}

void Firms::deleteFirm(const QString &id)
{
    m_store.m_firmsRead.clear();
    // The search texts go first: their rowids are found through the firm's rows in records, which
    // the next statement deletes.
    for (auto it = storage::searchedCollections().cbegin(); it != storage::searchedCollections().cend(); ++it)
        exec(QStringLiteral("DELETE FROM ") + storage::textTable(it.key())
                 + QStringLiteral(
                     " WHERE rowid IN (SELECT seq FROM records WHERE firm_id = ? AND collection = ?)"),
             {id, it.key()});
    exec(QStringLiteral("DELETE FROM records WHERE firm_id = ?"), {id});
    // What is left of it in the running totals: the rows that came to nothing, the parties' numbers.
    forgetRunningTotals(m_store, id);
    exec(QStringLiteral("DELETE FROM idempotency WHERE firm_id = ?"), {id});
    exec(QStringLiteral("DELETE FROM members WHERE firm_id = ?"), {id});
    exec(QStringLiteral("DELETE FROM firms WHERE id = ?"), {id});
}

// Removes only the firm and its memberships; its records stay behind, and deleteFirmRecords can
// take them away in portions.
void Firms::leaveFirm(const QString &id)
{
    m_store.m_firmsRead.clear();
    exec(QStringLiteral("DELETE FROM members WHERE firm_id = ?"), {id});
    exec(QStringLiteral("DELETE FROM firms WHERE id = ?"), {id});
}

// Deletes at most `count` records and tells whether it found any, so a caller repeats it until it
// returns false. With 250 records and a count of 100, three calls delete 100, 100 and 50 and
// return true; the fourth returns false.
bool Store::deleteFirmRecords(const QString &id, int count)
{
    QStringList rows;
    QSet<QString> collections;
    runStatement(QStringLiteral("SELECT seq, collection FROM records WHERE firm_id = ? LIMIT ?"), {id, count},
                 [&](sqlite3_stmt *row) {
                     rows.append(QString::number(sqlite3_column_int64(row, 0)));
                     collections.insert(storage::columnText(row, 1));
                 });
    if (rows.isEmpty())
        return false;
    // The rows are the database's own numbers, written out as digits.
    const QString listed = QLatin1Char('(') + rows.join(QLatin1Char(',')) + QLatin1Char(')');
    for (auto it = storage::searchedCollections().cbegin(); it != storage::searchedCollections().cend();
         ++it) {
        // Search tables of collections absent from this portion are not touched.
        if (collections.contains(it.key()))
            exec(QStringLiteral("DELETE FROM ") + storage::textTable(it.key())
                 + QStringLiteral(" WHERE rowid IN ") + listed);
    }
    exec(QStringLiteral("DELETE FROM records WHERE seq IN ") + listed);
    return true;
}

// Empty when the user is not a member, which differs from a member whose role is an empty text.
std::optional<QString> Firms::role(const QString &firmId, const QString &userId)
{
    std::optional<QString> role;
    runKept(QStringLiteral("SELECT role FROM members WHERE firm_id = ? AND user_id = ?"), {firmId, userId},
            [&role](QSqlQuery &query) {
                if (query.next())
                    role = query.value(0).toString();
            });
    return role;
}

// Adds the member or changes the role of an existing one, whose row keeps its seq and so its place
// in the member lists.
void Firms::setRole(const QString &firmId, const QString &userId, const QString &role)
{
    exec(QStringLiteral("INSERT INTO members (firm_id, user_id, role) VALUES (?, ?, ?) "
                        "ON CONFLICT (firm_id, user_id) DO UPDATE SET role = excluded.role"),
         {firmId, userId, role});
}

// Removing someone who is not a member changes nothing, and the firm itself stays even when its
// last member goes.
void Firms::removeMember(const QString &firmId, const QString &userId)
{
    exec(QStringLiteral("DELETE FROM members WHERE firm_id = ? AND user_id = ?"), {firmId, userId});
}

QList<MemberRow> Firms::membersOf(const QString &firmId)
{
    QList<MemberRow> result;
    QSqlQuery query =
        exec(QStringLiteral("SELECT firm_id, user_id, role FROM members WHERE firm_id = ? ORDER BY seq"),
             {firmId});
    while (query.next())
        result.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return result;
}

QList<MemberRow> Firms::firmsOf(const QString &userId)
{
    QList<MemberRow> result;
    QSqlQuery query =
        exec(QStringLiteral("SELECT firm_id, user_id, role FROM members WHERE user_id = ? ORDER BY seq"),
             {userId});
    while (query.next())
        result.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return result;
}

} // namespace orvane::devserver

// Logins.
#include "store/logins.h"

namespace orvane::devserver {

// Reads and writes the rows of the users table, one statement a method. Look-ups select the same
// column list and pass each row here, where fields are taken by position, so this order, that of
// kUserColumns and that of UserRow's members must change together. The query must already stand on
// a row. The setters match by id and change nothing, without telling the caller, when no user has
// it.
UserRow Logins::readUser(const QSqlQuery &query)
{
    return UserRow {query.value(0).toString(), query.value(1).toString(),   query.value(2).toString(),
                    query.value(3).toString(), query.value(4).toInt() != 0, query.value(5).toInt() != 0,
                    query.value(6).toString()};
}

// Seven columns, read as 0 to 6: `master` is 4, `disabled` 5 and `last_firm` 6.
static const QLatin1String kUserColumns("id, email, full_name, password, master, disabled, last_firm");

std::optional<UserRow> Logins::userById(const QString &id)
{
    std::optional<UserRow> user;
    runKept(QStringLiteral("SELECT ") + kUserColumns + QStringLiteral(" FROM users WHERE id = ?"), {id},
            [&user](QSqlQuery &query) {
                if (query.next())
                    user = readUser(query);
            });
    return user;
}

// The address is compared as given; nothing here trims it or folds its case.
std::optional<UserRow> Logins::userByEmail(const QString &email)
{
    QSqlQuery query = exec(
        QStringLiteral("SELECT ") + kUserColumns + QStringLiteral(" FROM users WHERE email = ?"), {email});
    if (!query.next())
        return std::nullopt;
    return readUser(query);
}

// Stores the digest as handed in, so hashing is the caller's work.
UserRow Logins::createUser(const QString &email, const QString &fullName, const QString &passwordDigest,
                           bool master)
{
    // This row is returned without being read back. The INSERT below leaves out `disabled` and
    // `last_firm`, which take the table's defaults, while the returned row says not disabled and
    // no last firm.
    UserRow user {Store::newId(), email, fullName, passwordDigest, master, false, {}};
    exec(QStringLiteral("INSERT INTO users (id, email, full_name, password, master) VALUES (?, ?, ?, ?, ?)"),
         {user.id, email, fullName, passwordDigest, master ? 1 : 0});
    return user;
}

void Logins::setPassword(const QString &userId, const QString &passwordDigest)
{
    exec(QStringLiteral("UPDATE users SET password = ? WHERE id = ?"), {passwordDigest, userId});
}

void Logins::setDisabled(const QString &userId, bool disabled)
{
    exec(QStringLiteral("UPDATE users SET disabled = ? WHERE id = ?"), {disabled ? 1 : 0, userId});
}

void Logins::setLastFirm(const QString &userId, const QString &firmId)
{
    exec(QStringLiteral("UPDATE users SET last_firm = ? WHERE id = ?"), {firmId, userId});
}

// Disabled masters are listed too, and in no set order.
QList<UserRow> Logins::masters()
{
    QList<UserRow> result;
    QSqlQuery query =
        exec(QStringLiteral("SELECT ") + kUserColumns + QStringLiteral(" FROM users WHERE master = 1"));
    while (query.next())
        result.append(readUser(query));
    return result;
}

} // namespace orvane::devserver

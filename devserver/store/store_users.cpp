// Logins.
#include "store/store.h"

namespace orvane::devserver {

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

} // namespace orvane::devserver

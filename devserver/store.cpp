#include "store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <atomic>
#include <stdexcept>

namespace orvane::devserver {

namespace {

std::atomic_int g_connectionCounter {0};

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

} // namespace

Store::Store(const QString &path)
    : m_connection(QStringLiteral("orvane-devserver-") + QString::number(++g_connectionCounter))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open())
        fail(QStringLiteral("Cannot open the database ") + path, db.lastError());
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    createSchema();
    createTokenSchema();
}

Store::~Store()
{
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
    };
    for (const char *sql : statements)
        exec(QString::fromLatin1(sql));
}

QSqlQuery Store::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(sql))
        fail(QStringLiteral("Cannot prepare ") + sql, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(QStringLiteral("Cannot run ") + sql, query.lastError());
    return query;
}

void Store::begin()
{
    if (!QSqlDatabase::database(m_connection, false).transaction())
        fail(QStringLiteral("Cannot begin a transaction"),
             QSqlDatabase::database(m_connection, false).lastError());
}

void Store::commit()
{
    if (!QSqlDatabase::database(m_connection, false).commit())
        fail(QStringLiteral("Cannot commit"), QSqlDatabase::database(m_connection, false).lastError());
}

void Store::rollback()
{
    QSqlDatabase::database(m_connection, false).rollback();
}

QString Store::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).left(20);
}

std::optional<QByteArray> Store::meta(const QString &key)
{
    QSqlQuery query = exec(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toByteArray();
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
    QSqlQuery query =
        exec(QStringLiteral("SELECT ") + kUserColumns + QStringLiteral(" FROM users WHERE id = ?"), {id});
    if (!query.next())
        return std::nullopt;
    return readUser(query);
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
    QSqlQuery query = exec(QStringLiteral("SELECT body FROM firms WHERE id = ?"), {id});
    if (!query.next())
        return std::nullopt;
    return toObject(query.value(0).toString());
}

QList<QJsonObject> Store::firms()
{
    QList<QJsonObject> result;
    QSqlQuery query = exec(QStringLiteral("SELECT body FROM firms ORDER BY seq"));
    while (query.next())
        result.append(toObject(query.value(0).toString()));
    return result;
}

void Store::saveFirm(const QJsonObject &firm)
{
    exec(
        QStringLiteral(
            "INSERT INTO firms (id, body) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET body = excluded.body"),
        {firm.value(QStringLiteral("id")).toString(), toText(firm)});
}

void Store::deleteFirm(const QString &id)
{
    exec(QStringLiteral("DELETE FROM records WHERE firm_id = ?"), {id});
    exec(QStringLiteral("DELETE FROM idempotency WHERE firm_id = ?"), {id});
    exec(QStringLiteral("DELETE FROM members WHERE firm_id = ?"), {id});
    exec(QStringLiteral("DELETE FROM firms WHERE id = ?"), {id});
}

std::optional<QString> Store::role(const QString &firmId, const QString &userId)
{
    QSqlQuery query =
        exec(QStringLiteral("SELECT role FROM members WHERE firm_id = ? AND user_id = ?"), {firmId, userId});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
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
    QSqlQuery query =
        exec(QStringLiteral("SELECT body FROM records WHERE firm_id = ? AND collection = ? AND id = ?"),
             {firmId, collection, id});
    if (!query.next())
        return std::nullopt;
    return toObject(query.value(0).toString());
}

void Store::insertRecord(const QString &firmId, const QString &collection, const QJsonObject &body)
{
    exec(QStringLiteral("INSERT INTO records (firm_id, collection, id, body) VALUES (?, ?, ?, ?)"),
         {firmId, collection, body.value(QStringLiteral("id")).toString(), toText(body)});
}

void Store::updateRecord(const QString &firmId, const QString &collection, const QJsonObject &body)
{
    exec(QStringLiteral("UPDATE records SET body = ? WHERE firm_id = ? AND collection = ? AND id = ?"),
         {toText(body), firmId, collection, body.value(QStringLiteral("id")).toString()});
}

bool Store::deleteRecord(const QString &firmId, const QString &collection, const QString &id)
{
    QSqlQuery query =
        exec(QStringLiteral("DELETE FROM records WHERE firm_id = ? AND collection = ? AND id = ?"),
             {firmId, collection, id});
    return query.numRowsAffected() > 0;
}

std::optional<Store::Remembered> Store::remembered(const QString &firmId, const QByteArray &key)
{
    QSqlQuery query =
        exec(QStringLiteral("SELECT status, answer FROM idempotency WHERE firm_id = ? AND key = ?"),
             {firmId, key});
    if (!query.next())
        return std::nullopt;
    return Remembered {query.value(0).toInt(), query.value(1).toByteArray()};
}

void Store::remember(const QString &firmId, const QByteArray &key, int status, const QByteArray &answer)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO idempotency (firm_id, key, status, answer, created_at) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {firmId, key, status, answer, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
}

void Store::audit(const QString &actor, const QString &action, const QString &firmId, const QString &firmName,
                  const QString &target, const QJsonObject &details)
{
    exec(QStringLiteral("INSERT INTO audit (at, actor, action, firm_id, firm_name, target, details) VALUES "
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
    QSqlQuery query =
        exec(QStringLiteral("SELECT generation, kept_token FROM token_state WHERE user_id = ?"), {userId});
    if (!query.next())
        return {};
    return TokenState {query.value(0).toLongLong(), query.value(1).toString()};
}

void Store::endTokens(const QString &userId, const QString &keep)
{
    exec(QStringLiteral("INSERT INTO token_state (user_id, generation, kept_token) VALUES (?, 1, ?) "
                        "ON CONFLICT (user_id) DO UPDATE SET generation = generation + 1, "
                        "kept_token = excluded.kept_token"),
         {userId, keep.isEmpty() ? QVariant() : QVariant(keep)});
}

} // namespace orvane::devserver

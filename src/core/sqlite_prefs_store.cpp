#include "core/sqlite_prefs_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace orvane {

struct SqlitePrefsStore::Statements
{
    sqlite3_stmt *upsert = nullptr;
    sqlite3_stmt *erase = nullptr;

    ~Statements()
    {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
    }
};

QString SqlitePrefsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/prefs.sqlite");
}

SqlitePrefsStore::SqlitePrefsStore(QString path)
    : m_path(std::move(path))
    , m_statements(std::make_unique<Statements>())
{ }

SqlitePrefsStore::~SqlitePrefsStore()
{
    m_statements.reset();
    if (m_db)
        sqlite3_close_v2(m_db);
}

void SqlitePrefsStore::fail(const char *what)
{
    std::string message = std::string("Preference store: ") + what;
    if (m_db)
        message += std::string(": ") + sqlite3_errmsg(m_db);
    throw std::runtime_error(message);
}

void SqlitePrefsStore::exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("Preference store: ") + text);
    }
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::openNow(const QString &path)
{
    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &store->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        store->fail("cannot open");
    sqlite3_busy_timeout(store->m_db, 5000);
    store->exec("PRAGMA journal_mode=WAL");
    // In WAL mode a commit is in the log file before the write is acknowledged: it survives the program
    // crashing or being killed. Syncing the log to the disk on every commit (FULL) would also cover a power
    // cut, at the price of one disk flush per write (several ms, on the UI loop, for every cached answer).
    store->exec("PRAGMA synchronous=NORMAL");
    store->exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
    if (sqlite3_prepare_v2(store->m_db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                           &store->m_statements->upsert, nullptr)
        != SQLITE_OK)
        store->fail("cannot prepare");
    if (sqlite3_prepare_v2(store->m_db, "DELETE FROM prefs WHERE key = ?1", -1, &store->m_statements->erase,
                           nullptr)
        != SQLITE_OK)
        store->fail("cannot prepare");

    sqlite3_stmt *all = nullptr;
    if (sqlite3_prepare_v2(store->m_db, "SELECT key, value FROM prefs", -1, &all, nullptr) != SQLITE_OK)
        store->fail("cannot read");
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(all, 0));
        const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(all, 1));
        store->m_mirror.insert(QString::fromUtf8(key, sqlite3_column_bytes(all, 0)),
                               QString::fromUtf8(value, sqlite3_column_bytes(all, 1)));
    }
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE)
        store->fail("cannot read");
    return store;
}

QCoro::Task<std::unique_ptr<SqlitePrefsStore>> SqlitePrefsStore::open(QString path)
{
    co_return openNow(path);
}

std::optional<QString> SqlitePrefsStore::read(const QString &key) const
{
    const auto it = m_mirror.constFind(key);
    if (it == m_mirror.constEnd())
        return std::nullopt;
    return *it;
}

QStringList SqlitePrefsStore::keys() const
{
    return m_mirror.keys();
}

void SqlitePrefsStore::commit(const Changes &changes)
{
    exec("BEGIN IMMEDIATE");
    try {
        for (const auto &[key, value] : changes) {
            const QByteArray k = key.toUtf8();
            sqlite3_stmt *statement = value ? m_statements->upsert : m_statements->erase;
            sqlite3_reset(statement);
            sqlite3_bind_text(statement, 1, k.constData(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
            QByteArray v;
            if (value) {
                v = value->toUtf8();
                sqlite3_bind_text(statement, 2, v.constData(), static_cast<int>(v.size()), SQLITE_STATIC);
            }
            const int rc = sqlite3_step(statement);
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
            if (rc != SQLITE_DONE)
                fail("cannot store");
        }
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Only what was committed is seen by readers.
    for (const auto &[key, value] : changes) {
        if (value)
            m_mirror.insert(key, *value);
        else
            m_mirror.remove(key);
    }
}

QCoro::Task<> SqlitePrefsStore::write(QString key, QString value)
{
    commit(Changes {{key, value}});
    co_return;
}

QCoro::Task<> SqlitePrefsStore::remove(QString key)
{
    commit(Changes {{key, std::nullopt}});
    co_return;
}

QCoro::Task<> SqlitePrefsStore::apply(Changes changes)
{
    commit(changes);
    co_return;
}

} // namespace orvane

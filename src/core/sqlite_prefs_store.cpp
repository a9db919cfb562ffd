#include "core/sqlite_prefs_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPromise>
#include <QStandardPaths>

#include <QCoroFuture>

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

namespace {

constexpr QFile::Permissions ownerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions ownerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions everyone = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

void put(QHash<QString, QString> &mirror, const QString &key, const std::optional<QString> &value)
{
    if (value)
        mirror.insert(key, *value);
    else
        mirror.remove(key);
}

} // namespace

SqlitePrefsStore::SqlitePrefsStore(QString path)
    : m_path(std::move(path))
    , m_statements(std::make_unique<Statements>())
    , m_context(std::make_unique<QObject>())
{ }

SqlitePrefsStore::~SqlitePrefsStore()
{
    if (m_writer.joinable()) {
        {
            const std::lock_guard guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_writer.join(); // every queued write is committed first
    }
    // Answers still on their way are dropped with their receiver.
    m_context.reset();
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

// The preferences hold the session's user, cached answers of the business and kept bills: only the owner
// may read them. A folder that others may write to (a shared temporary folder) is not the store's own and
// is left as it is.
void SqlitePrefsStore::secureModes(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!QFileInfo::exists(folder)) {
        const QFileInfo parent(QFileInfo(folder).absolutePath());
        QDir().mkpath(parent.absoluteFilePath());
        QDir().mkdir(folder, ownerFolder);
    }
    const QFile::Permissions folderModes = QFileInfo(folder).permissions();
    if ((folderModes & others) && (folderModes & everyone) != everyone)
        QFile::setPermissions(folder, ownerFolder);
    if (!file.exists()) {
        // Created owner-only from the start; SQLite gives its log and shared-memory files the same mode.
        QFile created(path);
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerFile))
            created.close();
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString name = path + QLatin1String(suffix);
        if (QFileInfo(name).isFile() && (QFile::permissions(name) & others))
            QFile::setPermissions(name, ownerFile);
    }
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::openNow(const QString &path)
{
    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(path));
    secureModes(path);
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &store->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        store->fail("cannot open");
    sqlite3_busy_timeout(store->m_db, 5000);
    store->exec("PRAGMA journal_mode=WAL");
    // Every commit syncs the log to the disk before the write is acknowledged: a bill the till reported
    // kept survives a power cut, not only the program being killed. The flush costs a few ms per write,
    // paid on the writer thread.
    store->exec("PRAGMA synchronous=FULL");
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
    // The log and shared-memory files exist now: check their modes too.
    secureModes(path);
    store->m_writer = std::thread([raw = store.get()] { raw->runWriter(); });
    return store;
}

void SqlitePrefsStore::runWriter()
{
    for (;;) {
        Job job;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left to commit
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        std::exception_ptr failure;
        try {
            commit(job.changes);
        } catch (...) {
            failure = std::current_exception();
        }
        job.done(failure);
    }
}

QFuture<void> SqlitePrefsStore::submit(Changes changes)
{
    // Readers see the new values at once; `settle` takes back what could not be committed.
    for (const auto &[key, value] : std::as_const(changes)) {
        auto it = m_unsettled.find(key);
        if (it == m_unsettled.end())
            it = m_unsettled.insert(key, Unsettled {0, read(key)});
        ++it->writes;
        put(m_mirror, key, value);
    }
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QObject *context = m_context.get();
    Job job;
    job.changes = changes;
    job.done = [this, context, changes, promise](std::exception_ptr failure) {
        // Settled on the owner's thread, in commit order, before the waiting write goes on.
        QMetaObject::invokeMethod(
            context,
            [this, changes, promise, failure] {
                settle(changes, !failure);
                if (failure)
                    promise->setException(failure);
                promise->finish();
            },
            Qt::QueuedConnection);
    };
    {
        const std::lock_guard guard(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return future;
}

void SqlitePrefsStore::settle(const Changes &changes, bool committed)
{
    for (const auto &[key, value] : changes) {
        const auto it = m_unsettled.find(key);
        if (it == m_unsettled.end())
            continue;
        if (committed)
            it->committed = value;
        if (--it->writes == 0) {
            // The last write of the key: the copy shows what the file holds.
            if (!committed)
                put(m_mirror, key, it->committed);
            m_unsettled.erase(it);
        }
    }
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
}

QCoro::Task<> SqlitePrefsStore::write(QString key, QString value)
{
    QFuture<void> stored = submit(Changes {{key, value}});
    co_await stored;
}

QCoro::Task<> SqlitePrefsStore::remove(QString key)
{
    QFuture<void> stored = submit(Changes {{key, std::nullopt}});
    co_await stored;
}

QCoro::Task<> SqlitePrefsStore::apply(Changes changes)
{
    QFuture<void> stored = submit(std::move(changes));
    co_await stored;
}

} // namespace orvane

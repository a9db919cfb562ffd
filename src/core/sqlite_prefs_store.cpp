#include "core/sqlite_prefs_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace orvane {

// Every statement a commit runs, prepared once.
struct SqlitePrefsStore::Statements
{
    sqlite3_stmt *begin = nullptr;
    sqlite3_stmt *upsert = nullptr;
    sqlite3_stmt *erase = nullptr;
    sqlite3_stmt *end = nullptr;
    sqlite3_stmt *rollback = nullptr;

    ~Statements()
    {
        for (sqlite3_stmt *statement : {begin, upsert, erase, end, rollback})
            sqlite3_finalize(statement);
    }
};

class SqlitePrefsStore::Committed
{
public:
    explicit Committed(std::shared_ptr<Outcome> outcome)
        : m_outcome(std::move(outcome))
    { }

    bool await_ready() const noexcept { return m_outcome->known; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_outcome->waiting = waiting; }
    void await_resume() const
    {
        if (m_outcome->failure)
            std::rethrow_exception(m_outcome->failure);
    }

private:
    std::shared_ptr<Outcome> m_outcome;
};

// Made on the writer thread, read on the owner's. Dropped unread (the store went away first, once it had
// committed every write), it still lets the write waiting for it go on, from the event loop.
class SqlitePrefsStore::Answer
{
public:
    Answer(std::shared_ptr<Outcome> outcome, std::exception_ptr failure)
        : m_outcome(std::move(outcome))
        , m_failure(std::move(failure))
    { }
    Answer(Answer &&) noexcept = default;
    Answer &operator=(Answer &&) = delete;
    ~Answer()
    {
        if (!m_outcome || m_outcome->known)
            return;
        const std::coroutine_handle<> waiting = take();
        if (QCoreApplication *app = QCoreApplication::instance(); waiting && app)
            QMetaObject::invokeMethod(app, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }

    bool failed() const { return bool(m_failure); }
    // Resumes the waiting write at once.
    void deliver()
    {
        if (const std::coroutine_handle<> waiting = take())
            waiting.resume();
    }

private:
    std::coroutine_handle<> take()
    {
        m_outcome->known = true;
        m_outcome->failure = m_failure;
        return std::exchange(m_outcome->waiting, {});
    }

    std::shared_ptr<Outcome> m_outcome;
    std::exception_ptr m_failure;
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

void put(QHash<QString, QByteArray> &mirror, const QString &key, const std::optional<QByteArray> &value)
{
    if (value)
        mirror.insert(key, *value);
    else
        mirror.remove(key);
}

// Once committed, a long value is kept in memory of the writer thread's own: the caller's buffer (an answer
// as it came from the network) is let go when the write is settled, and the caller's heap hands it out
// again. Fresh memory, whose first touch costs more than the copy, is paid for here and not on the
// caller's thread.
void ownLongValues(PrefsStore::Utf8Changes &changes)
{
    constexpr qsizetype longValue = 64 * 1024;
    for (auto &[key, value] : changes) {
        if (value && value->size() >= longValue)
            value = QByteArray(value->constData(), value->size());
    }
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
    // Answers still on their way are dropped with their receiver; the writes waiting for them go on from
    // the event loop.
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
    const std::pair<const char *, sqlite3_stmt **> statements[] = {
        {"BEGIN IMMEDIATE", &store->m_statements->begin},
        {"INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", &store->m_statements->upsert},
        {"DELETE FROM prefs WHERE key = ?1", &store->m_statements->erase},
        {"COMMIT", &store->m_statements->end},
        {"ROLLBACK", &store->m_statements->rollback},
    };
    for (const auto &[sql, statement] : statements) {
        if (sqlite3_prepare_v3(store->m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK)
            store->fail("cannot prepare");
    }

    sqlite3_stmt *all = nullptr;
    if (sqlite3_prepare_v2(store->m_db, "SELECT key, value FROM prefs", -1, &all, nullptr) != SQLITE_OK)
        store->fail("cannot read");
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(all, 0));
        const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(all, 1));
        store->m_mirror.insert(QString::fromUtf8(key, sqlite3_column_bytes(all, 0)),
                               QByteArray(value, sqlite3_column_bytes(all, 1)));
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
            ownLongValues(job.changes);
        } catch (...) {
            failure = std::current_exception();
        }
        // Settled on the owner's thread, in commit order; the waiting write goes on straight after.
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, changes = std::move(job.changes),
             answer = Answer(std::move(job.outcome), std::move(failure))]() mutable {
                settle(changes, !answer.failed());
                answer.deliver();
            },
            Qt::QueuedConnection);
    }
}

std::shared_ptr<SqlitePrefsStore::Outcome> SqlitePrefsStore::submit(Utf8Changes changes)
{
    // Readers see the new values at once; `settle` takes back what could not be committed.
    for (const auto &[key, value] : std::as_const(changes)) {
        auto it = m_unsettled.find(key);
        if (it == m_unsettled.end())
            it = m_unsettled.insert(key, Unsettled {0, readUtf8(key)});
        ++it->writes;
        put(m_mirror, key, value);
    }
    auto outcome = std::make_shared<Outcome>();
    {
        const std::lock_guard guard(m_lock);
        m_jobs.push_back(Job {std::move(changes), outcome});
    }
    m_wake.notify_one();
    return outcome;
}

void SqlitePrefsStore::settle(const Utf8Changes &changes, bool committed)
{
    for (const auto &[key, value] : changes) {
        const auto it = m_unsettled.find(key);
        if (it == m_unsettled.end())
            continue;
        if (committed)
            it->committed = value;
        if (--it->writes == 0) {
            // The last write of the key: the copy shows what the file holds.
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
    return QString::fromUtf8(*it);
}

std::optional<QByteArray> SqlitePrefsStore::readUtf8(const QString &key) const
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

void SqlitePrefsStore::step(sqlite3_stmt *statement, const char *what)
{
    const int rc = sqlite3_step(statement);
    const std::string why = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(m_db);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("Preference store: ") + what + ": " + why);
}

void SqlitePrefsStore::commit(const Utf8Changes &changes)
{
    step(m_statements->begin, "cannot start a write");
    try {
        for (const auto &[key, value] : changes) {
            const QByteArray k = key.toUtf8();
            sqlite3_stmt *statement = value ? m_statements->upsert : m_statements->erase;
            sqlite3_bind_text(statement, 1, k.constData(), static_cast<int>(k.size()), SQLITE_STATIC);
            if (value)
                sqlite3_bind_text(statement, 2, value->constData(), static_cast<int>(value->size()),
                                  SQLITE_STATIC);
            step(statement, "cannot store");
        }
        step(m_statements->end, "cannot commit");
    } catch (...) {
        sqlite3_step(m_statements->rollback);
        sqlite3_reset(m_statements->rollback);
        throw;
    }
}

namespace {

PrefsStore::Utf8Changes utf8(const PrefsStore::Changes &changes)
{
    PrefsStore::Utf8Changes out;
    out.reserve(changes.size());
    for (const auto &[key, value] : changes)
        out.append({key, value ? std::optional<QByteArray>(value->toUtf8()) : std::nullopt});
    return out;
}

} // namespace

QCoro::Task<> SqlitePrefsStore::write(QString key, QString value)
{
    Utf8Changes changes;
    changes.append({key, value.toUtf8()});
    co_await Committed(submit(std::move(changes)));
}

QCoro::Task<> SqlitePrefsStore::remove(QString key)
{
    Utf8Changes changes;
    changes.append({key, std::nullopt});
    co_await Committed(submit(std::move(changes)));
}

QCoro::Task<> SqlitePrefsStore::apply(Changes changes)
{
    co_await Committed(submit(utf8(changes)));
}

QCoro::Task<> SqlitePrefsStore::applyUtf8(Utf8Changes changes)
{
    co_await Committed(submit(std::move(changes)));
}

} // namespace orvane

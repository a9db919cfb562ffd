// The store's connection to its SQLite file: opening it, running statements (prepared once and kept),
// transactions and their parts, and the service's own keys.
#include "store/store.h"
#include "store/logins.h"
#include "store/own_files.h"
#include "store/sql_binding.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <stdexcept>
#include <utility>

#include <sqlite3.h>

namespace orvane::devserver {

namespace {

std::atomic_int g_connectionCounter {0};

// The database holds whole companies: it is made the service's account's alone before SQLite opens it (an
// empty file is an empty database), and its log and shared memory, which SQLite makes with the database's
// permissions, with it; one made before keeps to the owner from now on.
void keepDatabaseToOwner(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("file:")))
        return;
    if (!QFile::exists(path)) {
        QFile made(path);
        if (openOwnFile(made))
            made.close();
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        keepToOwner(path + QLatin1String(suffix));
}

} // namespace

Store::Store(const QString &path)
    : m_connection(QStringLiteral("orvane-devserver-") + QString::number(++g_connectionCounter))
{
    // SQLite counts the memory it takes under one lock of the whole process, which every allocation of
    // every connection takes: the service's threads would wait for one another on it. Said before the first
    // connection opens; once SQLite is started it keeps counting.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(uncounted);
    keepDatabaseToOwner(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open())
        storage::fail(QStringLiteral("Cannot open the database ") + path, db.lastError());
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0
        || !(m_database = *static_cast<sqlite3 *const *>(handle.constData())))
        throw std::runtime_error("The database " + path.toStdString() + " has no SQLite handle.");
    waitBrieflyWhenBusy(m_database, &m_busyWait);
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Pages are read with a copy, not mapped in memory: a connection that begins reading after another wrote
    // lets go of the whole mapping and faults every page it touches in again, and each mapping let go of
    // stops every thread of the service to clear what it had mapped.
    exec(QStringLiteral("PRAGMA mmap_size=0"));
    createSchema();
    Logins(*this).createSchema();
}

void Store::waitBrieflyWhenBusy(sqlite3 *database, BusyWait *wait)
{
    sqlite3_busy_handler(
        database,
        [](void *arg, int tries) {
            BusyWait *wait = static_cast<BusyWait *>(arg);
            if (tries == 0)
                wait->since.start();
            if (wait->since.elapsed() >= wait->ms)
                return 0;
            QThread::usleep(250);
            return 1;
        },
        wait);
}

Store::~Store()
{
    m_kept.clear();
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlQuery Store::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        storage::fail(QStringLiteral("Cannot prepare ") + sql, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        storage::fail(QStringLiteral("Cannot run ") + sql, query.lastError());
    return query;
}

void Store::setUpForWrites(qint64 logBytes)
{
    exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    exec(QStringLiteral("PRAGMA journal_size_limit=") + QString::number(logBytes));
    exec(QStringLiteral("PRAGMA cache_size=-65536"));
}

void Store::keepUndoInMemory()
{
    exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
}

void Store::setUpForReads()
{
    exec(QStringLiteral("PRAGMA cache_size=-16384"));
}

void Store::setQueryOnly(bool only)
{
    exec(only ? QStringLiteral("PRAGMA query_only=ON") : QStringLiteral("PRAGMA query_only=OFF"));
}

void Store::shrinkMemory()
{
    exec(QStringLiteral("PRAGMA shrink_memory"));
}

void Store::takeSnapshot()
{
    exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"));
}

void Store::runKept(const QString &sql, const QVariantList &values,
                    const std::function<void(QSqlQuery &)> &read)
{
    std::shared_ptr<QSqlQuery> &slot = m_kept[sql];
    if (!slot) {
        auto prepared = std::make_shared<QSqlQuery>(QSqlDatabase::database(m_connection, false));
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql))
            storage::fail(QStringLiteral("Cannot prepare ") + sql, prepared->lastError());
        slot = std::move(prepared);
    }
    const std::shared_ptr<QSqlQuery> query = slot;
    for (qsizetype i = 0; i < values.size(); ++i)
        query->bindValue(static_cast<int>(i), values[i]);
    if (!query->exec()) {
        const QSqlError error = query->lastError();
        query->finish();
        storage::fail(QStringLiteral("Cannot run ") + sql, error);
    }
    try {
        if (read)
            read(*query);
    } catch (...) {
        query->finish();
        throw;
    }
    query->finish();
}

void Store::begin()
{
    m_firmsRead.clear();
    // Takes the write lock at once, waiting its turn behind another writer (the log's start-over among
    // them): a transaction that read first and wrote later could find the log started over since its read,
    // and could not write.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        storage::fail(QStringLiteral("Cannot begin a transaction"), query.lastError());
    m_inTransaction = true;
}

void Store::beginRead()
{
    m_firmsRead.clear();
    // A deferred transaction: its snapshot starts with its first read and it never takes the write lock, so
    // the writes beside a long read go on.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("BEGIN DEFERRED")))
        storage::fail(QStringLiteral("Cannot begin a read"), query.lastError());
    m_inTransaction = true;
}

void Store::commit()
{
    if (m_holdingTexts)
        writeHeldTexts();
    m_inTransaction = false;
    m_firmsRead.clear();
    // A failed commit keeps what was said beside it for the rollback that follows.
    if (!QSqlDatabase::database(m_connection, false).commit())
        storage::fail(QStringLiteral("Cannot commit"),
                      QSqlDatabase::database(m_connection, false).lastError());
    m_partsBegun.clear();
    const std::vector<Beside> besides = std::exchange(m_besides, {});
    for (const Beside &beside : besides) {
        if (beside.committed)
            beside.committed();
    }
}

void Store::rollback()
{
    dropHeldTexts();
    m_inTransaction = false;
    m_firmsRead.clear();
    QSqlDatabase::database(m_connection, false).rollback();
    m_partsBegun.clear();
    takeBackBesides(0);
}

void Store::whenCommitted(std::function<void()> committed, std::function<void()> takenBack)
{
    if (!m_inTransaction) {
        if (committed)
            committed();
        return;
    }
    m_besides.push_back({std::move(committed), std::move(takenBack)});
}

void Store::takeBackBesides(size_t from)
{
    while (m_besides.size() > from) {
        const Beside beside = std::move(m_besides.back());
        m_besides.pop_back();
        if (beside.takenBack)
            beside.takenBack();
    }
}

void Store::beginPart()
{
    exec(QStringLiteral("SAVEPOINT part"));
    m_partsBegun.push_back(m_besides.size());
}

void Store::endPart()
{
    exec(QStringLiteral("RELEASE part"));
    if (!m_partsBegun.empty())
        m_partsBegun.pop_back();
}

void Store::takeBackPart()
{
    // What was read of the firms may have been read after a change taken back now.
    m_firmsRead.clear();
    exec(QStringLiteral("ROLLBACK TO part"));
    exec(QStringLiteral("RELEASE part"));
    if (!m_partsBegun.empty()) {
        takeBackBesides(m_partsBegun.back());
        m_partsBegun.pop_back();
    }
}

qint64 Store::changes() const
{
    return sqlite3_total_changes64(m_database);
}

QString Store::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).left(20);
}

std::optional<QByteArray> Store::meta(const QString &key)
{
    std::optional<QByteArray> value;
    runKept(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key}, [&value](QSqlQuery &query) {
        if (query.next())
            value = query.value(0).toByteArray();
    });
    return value;
}

void Store::setMeta(const QString &key, const QByteArray &value)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)"), {key, value});
}

void Store::removeMeta(const QString &key)
{
    exec(QStringLiteral("DELETE FROM meta WHERE key = ?"), {key});
}

QStringList Store::metaKeys(const QString &prefix)
{
    QStringList keys;
    QSqlQuery query =
        exec(QStringLiteral("SELECT key FROM meta WHERE substr(key, 1, ?) = ?"), {prefix.size(), prefix});
    while (query.next())
        keys.append(query.value(0).toString());
    return keys;
}

sqlite3_stmt *Store::keptStatement(const QString &sql)
{
    sqlite3_stmt *&slot = m_statements[sql];
    if (!slot) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(m_database, text.constData(), static_cast<int>(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &slot, nullptr)
            != SQLITE_OK) {
            const std::string error = sqlite3_errmsg(m_database);
            sqlite3_finalize(slot);
            m_statements.remove(sql);
            throw std::runtime_error("Cannot prepare " + text.toStdString() + ": " + error);
        }
    }
    return slot;
}

void Store::runStatement(const QString &sql, const QVariantList &values,
                         const std::function<void(sqlite3_stmt *)> &row)
{
    sqlite3_stmt *statement = keptStatement(sql);
    const auto release = qScopeGuard([statement] {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    });
    storage::bindValues(m_database, statement, values, sql);
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        if (row)
            row(statement);
    }
    if (stepped != SQLITE_DONE)
        throw std::runtime_error("Cannot run " + sql.toStdString() + ": " + sqlite3_errmsg(m_database));
}

} // namespace orvane::devserver

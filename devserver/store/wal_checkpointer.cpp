#include "store/wal_checkpointer.h"

#include "store/store.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <QtDebug>

#include <algorithm>

struct sqlite3;

namespace orvane::devserver {

namespace {

// How often the write-ahead log is folded into the database.
constexpr int kCheckpointEveryMs = 200;
// How long the log's start-over waits at most for the write and the reads under way to end, holding the
// writes meanwhile. When they have not ended by then, it waits twice as long the next time, up to
// kStartOverMaxWaitMs, and is tried again only after as long again: the writes are never held up for more
// than about half of the time, nor for longer than a till can wait.
constexpr int kStartOverWaitMs = 50;
constexpr int kStartOverMaxWaitMs = 200;
// What the log may hold that is not folded in yet, at most, for it to be started over: the start-over folds
// that in while it holds the writes. What a long read kept in use (a whole backup read for seconds while the
// tills wrote) is folded in by the rounds that hold nothing first.
constexpr qint64 kMostFoldedHoldingWritesBytes = 1024 * 1024;

} // namespace

WalCheckpointer::WalCheckpointer(QString databasePath, qint64 walBytes,
                                 std::shared_ptr<const std::atomic<int>> longReads)
    : m_databasePath(std::move(databasePath))
    , m_walBytes(walBytes)
    , m_longReads(std::move(longReads))
{
    setObjectName(QStringLiteral("orvane-wal"));
    start();
}

WalCheckpointer::~WalCheckpointer()
{
    m_stop.release();
    wait();
}

void WalCheckpointer::run()
{
    const QString name =
        QStringLiteral("orvane-devserver-checkpoint-") + QString::number(reinterpret_cast<quintptr>(this));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_databasePath);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            qint64 pageBytes = 4096;
            if (query.exec(QStringLiteral("PRAGMA page_size")) && query.next())
                pageBytes = query.value(0).toLongLong();
            query.finish();
            // The start-over below holds the writes while it waits for the reads under way: it goes on
            // the moment they end.
            Store::BusyWait busyWait;
            const QVariant handle = db.driver()->handle();
            const bool waitsBriefly = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0;
            if (waitsBriefly)
                Store::waitBrieflyWhenBusy(*static_cast<sqlite3 *const *>(handle.constData()), &busyWait);
            QElapsedTimer sinceStartOver;
            int waitMs = kStartOverWaitMs;
            while (!m_stop.tryAcquire(1, kCheckpointEveryMs)) {
                // Passive: never waits for a writer nor holds one up; what it cannot fold yet waits for
                // the next round.
                qint64 frames = 0;
                qint64 folded = 0;
                if (query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) && query.next()) {
                    frames = query.value(1).toLongLong();
                    folded = query.value(2).toLongLong();
                }
                query.finish();
                // Under writes that never stop, with reads beside them, the log is never all folded in at
                // a moment a write could start it over, and would grow without end. Past its bound it is
                // folded in whole and started over from here, the writes waiting while the reads that use
                // it end. Its file is not cut to nothing: freeing tens of megabytes held the writes for
                // longer than all the rest, and the next writes would only have to make the file grow
                // again. The writes fill it again from its start, and the first of them cuts it back to
                // the bound (journal_size_limit) when it grew past that.
                // A whole backup being read keeps the log in use from its start to its end: the
                // start-over would hold the writes in vain until it gives up.
                if (frames * pageBytes <= m_walBytes || (frames - folded) * pageBytes > kMostFoldedHoldingWritesBytes
                    || (sinceStartOver.isValid() && sinceStartOver.elapsed() < 2 * waitMs)
                    || m_longReads->load() > 0)
                    continue;
                sinceStartOver.start();
                busyWait.ms = waitMs;
                if (!waitsBriefly)
                    query.exec(QStringLiteral("PRAGMA busy_timeout=") + QString::number(waitMs));
                const bool startedOver = query.exec(QStringLiteral("PRAGMA wal_checkpoint(RESTART)"))
                    && query.next() && query.value(0).toInt() == 0;
                query.finish();
                waitMs = startedOver ? kStartOverWaitMs : std::min(waitMs * 2, kStartOverMaxWaitMs);
            }
        } else {
            qWarning().noquote() << "The write-ahead log cannot be folded in:" << db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace orvane::devserver

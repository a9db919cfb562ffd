#include "core/sqlite_prefs_store.h"
#include "core/sync_queue.h"
#include "support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

using namespace orvane;
using namespace orvane::test;

namespace {

// Installs itself as SQLite's default file layer for its lifetime and counts, for the log (WAL) files,
// the writes and syncs made on the thread that created it and on any other thread.
class FileWatch
{
public:
    FileWatch()
    {
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = *s_real;
        s_vfs.zName = "orvane-file-watch";
        s_vfs.xOpen = &FileWatch::open;
        s_mainThread = std::this_thread::get_id();
        reset();
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~FileWatch()
    {
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    static void reset()
    {
        for (auto &n : {&s_logSyncs, &s_logSyncsHere, &s_logWritesHere})
            n->store(0);
    }
    static inline std::atomic<int> s_logSyncs {0}; // on any thread
    static inline std::atomic<int> s_logSyncsHere {0}; // on the creating thread
    static inline std::atomic<int> s_logWritesHere {0};

private:
    struct Wrapped
    {
        sqlite3_io_methods methods;
        const sqlite3_io_methods *real;
    };
    static const sqlite3_io_methods *realOf(sqlite3_file *file)
    {
        const std::lock_guard guard(s_lock);
        for (const Wrapped &w : s_wrapped) {
            if (&w.methods == file->pMethods)
                return w.real;
        }
        return nullptr;
    }
    static int sync(sqlite3_file *file, int flags)
    {
        ++s_logSyncs;
        if (std::this_thread::get_id() == s_mainThread)
            ++s_logSyncsHere;
        return realOf(file)->xSync(file, flags);
    }
    static int write(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
    {
        if (std::this_thread::get_id() == s_mainThread)
            ++s_logWritesHere;
        return realOf(file)->xWrite(file, data, amount, offset);
    }
    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
    {
        const int rc = s_real->xOpen(s_real, name, file, flags, outFlags);
        if (rc != SQLITE_OK || !file->pMethods || !(flags & SQLITE_OPEN_WAL))
            return rc;
        const std::lock_guard guard(s_lock);
        Wrapped *found = nullptr;
        for (Wrapped &w : s_wrapped) {
            if (w.real == file->pMethods)
                found = &w;
        }
        if (!found) {
            s_wrapped.push_back(Wrapped {*file->pMethods, file->pMethods});
            found = &s_wrapped.back();
            found->methods.xSync = &FileWatch::sync;
            found->methods.xWrite = &FileWatch::write;
        }
        file->pMethods = &found->methods;
        return rc;
    }

    static inline sqlite3_vfs *s_real = nullptr;
    static inline sqlite3_vfs s_vfs {};
    static inline std::thread::id s_mainThread;
    static inline std::mutex s_lock;
    static inline std::list<Wrapped> s_wrapped;
};

} // namespace

// Each acknowledged write is synced to the disk (a power cut keeps it), and the commit and its sync happen
// away from the caller's thread: the UI loop never waits for the disk.
TEST(SqlitePrefsStore, EveryCommitIsSyncedOnTheWriterThread)
{
    FileWatch watch;
    QTemporaryDir dir;
    auto store = SqlitePrefsStore::openNow(dir.filePath(QStringLiteral("prefs.sqlite")));
    FileWatch::reset();
    for (int i = 0; i < 5; ++i)
        runTask(store->write(QStringLiteral("bill-") + QString::number(i), QStringLiteral("{}")));
    runTask(store->remove(QStringLiteral("bill-0")));
    EXPECT_GE(FileWatch::s_logSyncs.load(), 6);
    EXPECT_EQ(FileWatch::s_logSyncsHere.load(), 0);
    EXPECT_EQ(FileWatch::s_logWritesHere.load(), 0);
}

// A value is read back the moment it is written, before its commit; a write the file refuses is taken back,
// to the value last committed, even when later writes of the same key were waiting behind it.
TEST(SqlitePrefsStore, WritesAreSeenAtOnceAndFailedOnesAreTakenBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
    auto store = SqlitePrefsStore::openNow(path);
    runTask(store->write(QStringLiteral("k"), QStringLiteral("committed")));

    auto pending = store->write(QStringLiteral("k"), QStringLiteral("pending"));
    EXPECT_EQ(store->read(QStringLiteral("k")), QStringLiteral("pending"));
    runTask(std::move(pending));

    // The file refuses values that start with "refused" (a trigger added from another connection).
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.value LIKE 'refused%' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    auto failing = store->write(QStringLiteral("k"), QStringLiteral("refused 1"));
    auto alsoFailing = store->write(QStringLiteral("k"), QStringLiteral("refused 2"));
    EXPECT_EQ(store->read(QStringLiteral("k")), QStringLiteral("refused 2"));
    auto fine = store->write(QStringLiteral("other"), QStringLiteral("fine"));
    EXPECT_THROW(runTask(std::move(failing)), std::runtime_error);
    EXPECT_THROW(runTask(std::move(alsoFailing)), std::runtime_error);
    runTask(std::move(fine));
    EXPECT_EQ(store->read(QStringLiteral("k")), QStringLiteral("pending"));
    EXPECT_EQ(store->read(QStringLiteral("other")), QStringLiteral("fine"));
    store.reset();
    auto reopened = SqlitePrefsStore::openNow(path);
    EXPECT_EQ(reopened->read(QStringLiteral("k")), QStringLiteral("pending"));
}

// The store holds the session's user, the business's cached answers and kept bills: the folder is the
// owner's alone and the database and its log files are readable by the owner only, also when an older
// version left them open to everyone.
TEST(SqlitePrefsStore, FolderAndFilesAreTheOwnersOnly)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("app"));
    const QString path = folder + QStringLiteral("/prefs.sqlite");
    constexpr auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(QFileInfo(folder).permissions() & others, QFile::Permissions());
        EXPECT_TRUE(QFileInfo(folder).permissions() & QFile::ExeOwner);
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString file = path + QLatin1String(suffix);
            ASSERT_TRUE(QFileInfo::exists(file)) << suffix;
            EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions()) << suffix;
            EXPECT_TRUE(QFile::permissions(file) & QFile::ReadOwner) << suffix;
        }
    };
    {
        auto store = SqlitePrefsStore::openNow(path);
        runTask(store->write(QStringLiteral("a"), QStringLiteral("1")));
        check("created");
        // Opened up by someone else while in use (the log files stay while the store is open).
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::setPermissions(path + QLatin1String(suffix), open);
        QFile::setPermissions(folder, open | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        auto second = SqlitePrefsStore::openNow(path);
        check("opened again");
        EXPECT_EQ(second->read(QStringLiteral("a")), QStringLiteral("1"));
    }
}

TEST(SqlitePrefsStore, KeepsWritesRemovalsAndBatchesAcrossReopening)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/prefs.sqlite"));
    const QString big(1500000, QChar(0x20B9)); // "₹" × 1.5 M
    {
        auto store = runTask(SqlitePrefsStore::open(path));
        runTask(store->write(QStringLiteral("a"), QStringLiteral("1")));
        EXPECT_EQ(store->read(QStringLiteral("a")), QStringLiteral("1"));
        runTask(store->write(QStringLiteral("a"), QStringLiteral("2")));
        runTask(store->write(QStringLiteral("gone"), QStringLiteral("x")));
        runTask(store->remove(QStringLiteral("gone")));
        runTask(store->write(QStringLiteral("big"), big));
        EXPECT_EQ(store->read(QStringLiteral("big")), big);
        runTask(store->apply({{QStringLiteral("b"), QStringLiteral("{\"k\":\"ü\"}")},
                              {QStringLiteral("a"), std::nullopt},
                              {QStringLiteral("c"), QString()}}));
        EXPECT_FALSE(store->read(QStringLiteral("missing")).has_value());
        // The same texts as UTF-8, both ways.
        runTask(store->applyUtf8({{QStringLiteral("u"), big.toUtf8()}}));
        EXPECT_EQ(store->read(QStringLiteral("u")), big);
        EXPECT_EQ(store->readUtf8(QStringLiteral("b")), QByteArray("{\"k\":\"\xC3\xBC\"}"));
        runTask(store->applyUtf8({{QStringLiteral("u"), std::nullopt}}));
    }
    auto reopened = SqlitePrefsStore::openNow(path);
    QStringList keys = reopened->keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList {QStringLiteral("b"), QStringLiteral("big"), QStringLiteral("c")}));
    EXPECT_EQ(reopened->read(QStringLiteral("b")), QStringLiteral("{\"k\":\"ü\"}"));
    EXPECT_EQ(reopened->read(QStringLiteral("c")), QString());
    EXPECT_EQ(reopened->read(QStringLiteral("big")), big);
}

// Closing the store commits the writes still under way, and the callers waiting for them go on.
TEST(SqlitePrefsStore, WritesUnderWayWhenClosedAreCommittedAndFinish)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
    auto store = SqlitePrefsStore::openNow(path);
    auto kept = store->write(QStringLiteral("bill"), QStringLiteral("kept"));
    auto gone = store->remove(QStringLiteral("bill-0"));
    store.reset();
    EXPECT_NO_THROW(runTask(std::move(kept)));
    EXPECT_NO_THROW(runTask(std::move(gone)));
    EXPECT_EQ(SqlitePrefsStore::openNow(path)->read(QStringLiteral("bill")), QStringLiteral("kept"));
}

TEST(SqlitePrefsStore, UnopenableFileIsAClearError)
{
    QTemporaryDir dir;
    EXPECT_THROW(SqlitePrefsStore::openNow(dir.path()), std::runtime_error); // a folder, not a file
}

// A child process keeps bills in a loop and is killed with SIGKILL at random moments; after each kill every
// bill it acknowledged is in the queue exactly once.
TEST(SqlitePrefsStore, AcknowledgedBillsSurviveBeingKilled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
    QStringList acknowledged;
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.start(QStringLiteral(QUEUE_CRASH_CHILD), {path, QString::number((round + 1) * 1000000)});
        ASSERT_TRUE(child.waitForStarted());
        const int wanted = static_cast<int>(QRandomGenerator::global()->bounded(1, 60));
        QByteArray out;
        while (out.count('\n') < wanted && child.state() == QProcess::Running) {
            child.waitForReadyRead(2000);
            out += child.readAllStandardOutput();
        }
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(5000));
        out += child.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n')) {
            if (!line.isEmpty())
                acknowledged.append(QString::fromUtf8(line));
        }

        auto store = SqlitePrefsStore::openNow(path);
        SyncQueue queue(*store);
        EXPECT_TRUE(queue.unreadableKeys().isEmpty()) << "round " << round;
        QHash<QString, int> counts;
        for (const PendingSave &p : queue.all())
            ++counts[p.id];
        for (const QString &id : std::as_const(acknowledged))
            ASSERT_EQ(counts.value(id), 1) << id.toStdString() << " after round " << round;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            ASSERT_EQ(it.value(), 1) << it.key().toStdString();
    }
    EXPECT_GE(acknowledged.size(), 12);
}

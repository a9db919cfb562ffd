#include "core/sqlite_prefs_store.h"
#include "core/sync_queue.h"
#include "support/run_task.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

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
        runTask(store->apply({{QStringLiteral("b"), QStringLiteral("{\"k\":\"ü\"}")},
                              {QStringLiteral("a"), std::nullopt},
                              {QStringLiteral("c"), QString()}}));
        EXPECT_FALSE(store->read(QStringLiteral("missing")).has_value());
    }
    auto reopened = SqlitePrefsStore::openNow(path);
    QStringList keys = reopened->keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList {QStringLiteral("b"), QStringLiteral("big"), QStringLiteral("c")}));
    EXPECT_EQ(reopened->read(QStringLiteral("b")), QStringLiteral("{\"k\":\"ü\"}"));
    EXPECT_EQ(reopened->read(QStringLiteral("c")), QString());
    EXPECT_EQ(reopened->read(QStringLiteral("big")), big);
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

/*
 * Checks the connector's lock with real files and real processes. The fixture gives each test a
 * folder of its own, which ConnectorLock::create() is pointed at. Holder runs the lock_holder
 * program on the same path to play the other process, and openHandles() counts this process's
 * descriptors to show that refused and released attempts leave none open. The count is read from
 * /proc, so these tests need Linux.
 */
#include "features/tally/connector_lock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

const QString kHolder = QStringLiteral(ORVANE_TEST_BIN_DIR "/lock_holder");

// The number of descriptors this process has open on `path`.
int openHandles(const QString &path)
{
    int count = 0;
    // The links under /proc/self/fd name resolved paths, so the path is resolved too; otherwise a
    // temporary folder reached through a link would never match.
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo &fd : QDir(u"/proc/self/fd"_s).entryInfoList(QDir::System | QDir::Files)) {
        if (fd.symLinkTarget() == target)
            ++count;
    }
    return count;
}

// A lock_holder process on `path`, started and waited for until it says it holds the lock.
class Holder
{
public:
    explicit Holder(const QString &path, const QStringList &extra = {})
    {
        m_process.start(kHolder, QStringList {path} + extra);
        EXPECT_TRUE(m_process.waitForStarted(5000));
        // Reading stops at LOCKED, so a CHILD line is noticed only if it comes earlier. Five
        // seconds of silence, or the end of the process, ends the loop and fails the test.
        while (m_process.waitForReadyRead(5000)) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(u"CHILD "_s))
                    child = line.mid(6).toLongLong();
                if (line == u"LOCKED"_s)
                    return;
            }
        }
        ADD_FAILURE() << "lock_holder did not take the lock";
    }
    // Keeps a test that stops early from leaving a process behind that still holds the lock.
    ~Holder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // On Unix this sends SIGKILL, so the program gets no chance to clean up and it is the system
    // that frees the lock.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Ends it the polite way: its standard input closes.
    void finish()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }

    // Process id from the CHILD line, or 0 when none was printed.
    qint64 child = 0;

private:
    QProcess m_process;
};

class ConnectorLockTest : public testing::Test
{
protected:
    QString path() const { return m_dir.filePath(ConnectorLock::fileName()); }

    QTemporaryDir m_dir;
};

// Asking again through the same object succeeds without opening the file a second time. The file
// stays empty, so its content says nothing about who holds it.
TEST_F(ConnectorLockTest, TakenOnceInThisProcessKeepsOneOpenFile)
{
    auto lock = ConnectorLock::create(m_dir.path());
    EXPECT_TRUE(lock->tryAcquire());
    EXPECT_TRUE(lock->tryAcquire());
    EXPECT_EQ(openHandles(path()), 1);
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(QFile(path()).size(), 0);
}

TEST_F(ConnectorLockTest, AnotherProcessHoldsItUntilItEnds)
{
    auto lock = ConnectorLock::create(m_dir.path());
    {
        // The block ends this holder before the lock is released and a second holder starts on the
        // same path.
        Holder other(path());
        EXPECT_FALSE(lock->tryAcquire());
        EXPECT_TRUE(lock->error().isEmpty()) << "held elsewhere is not an error";
        EXPECT_EQ(openHandles(path()), 0);
        other.kill();
        EXPECT_TRUE(lock->tryAcquire()) << "a killed holder drops the lock";
    }
    lock->release();
    Holder again(path());
    EXPECT_FALSE(lock->tryAcquire());
    again.finish();
    EXPECT_TRUE(lock->tryAcquire());
}

TEST_F(ConnectorLockTest, ReleaseIsSafeAnyTimeAndLetsOthersIn)
{
    auto lock = ConnectorLock::create(m_dir.path());
    lock->release();
    lock->release();
    ASSERT_TRUE(lock->tryAcquire());
    lock->release();
    lock->release();
    EXPECT_EQ(openHandles(path()), 0);
    auto second = ConnectorLock::create(m_dir.path());
    EXPECT_TRUE(second->tryAcquire());
    EXPECT_FALSE(lock->tryAcquire()) << "a second object in the same process is another holder";
    second->release();
    EXPECT_TRUE(lock->tryAcquire());
}

TEST_F(ConnectorLockTest, AFolderThatCannotBeWrittenIsNotHeldAndSaysWhy)
{
    // create() does not fail for a missing folder; the failure shows in tryAcquire(), with the
    // reason in error(). The folder is not made on the way.
    const QString missing = m_dir.filePath(u"no/such/folder"_s);
    auto lock = ConnectorLock::create(missing);
    EXPECT_FALSE(lock->tryAcquire());
    EXPECT_FALSE(lock->error().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(missing).filePath(ConnectorLock::fileName())));
}

TEST_F(ConnectorLockTest, AChildOfTheHolderDoesNotKeepTheLock)
{
    qint64 child = 0;
    {
        // The child sleeps far longer than the test needs, so it is still alive when its parent
        // ends. Had it inherited the lock's descriptor, the lock would still be held.
        Holder holder(path(), {u"--spawn"_s, u"sleep"_s, u"60"_s});
        // Copied out because the holder is gone by the time the child has to be killed.
        child = holder.child;
        ASSERT_GT(child, 0);
        holder.finish();
    }
    auto lock = ConnectorLock::create(m_dir.path());
    EXPECT_TRUE(lock->tryAcquire()) << "the child still holds the lock after its parent ended";
    ::kill(pid_t(child), SIGKILL);
}

} // namespace
} // namespace orvane::test

/*
 * Builds the connector lock on a file lock. create chooses the path, and tryAcquire turns the
 * three outcomes of an attempt into held or not held, keeping an error text for the failed one.
 */
#include "features/tally/connector_lock.h"

#include "platform/file_lock.h"

#include <QDir>

namespace orvane {

namespace {

class ConnectorFileLock : public ConnectorLock
{
public:
    explicit ConnectorFileLock(const QString &path)
        : m_file(path)
    { }

    bool tryAcquire() override
    {
        switch (m_file.tryLock()) {
        case FileLock::Outcome::Held:
            m_error.clear();
            return true;
        // Another holder is an ordinary answer, not an error, so a text left by an earlier failure
        // is cleared.
        case FileLock::Outcome::HeldElsewhere:
            m_error.clear();
            return false;
        case FileLock::Outcome::Failed:
            m_error = m_file.error();
            return false;
        }
        // Reached only by a value outside the three cases; it counts as not held.
        return false;
    }

    void release() override { m_file.unlock(); }
    QString error() const override { return m_error; }

private:
    FileLock m_file;
    QString m_error;
};

} // namespace

QString ConnectorLock::fileName()
{
    return QStringLiteral("orvane-tally-connector.lock");
}

std::unique_ptr<ConnectorLock> ConnectorLock::create(const QString &folder)
{
    const QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    return std::make_unique<ConnectorFileLock>(QDir::toNativeSeparators(QDir(dir).filePath(fileName())));
}

} // namespace orvane

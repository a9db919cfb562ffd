#pragma once

#include <QString>

#include <memory>

namespace orvane {

// An exclusive, non-blocking operating-system lock on one file, seen by every process of the machine (a
// separate program taking the same file meets it). The file is opened for appending, created empty when
// missing, never read, written or deleted; closing it, or the end of the process, drops the lock. The
// handle is not inherited by child processes.
class FileLock
{
public:
    enum class Outcome { Held, HeldElsewhere, Failed };

    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    const QString &path() const { return m_path; }
    bool held() const;

    // Takes the lock unless this object holds it already. Failed: the file could not be opened or locked
    // for a reason other than another holder; error() tells why.
    Outcome tryLock();
    // Drops the lock if held; safe at any time.
    void unlock();
    // Why the last tryLock failed.
    const QString &error() const { return m_error; }

private:
    struct Handle;
    // Opens and locks the file, this object holding none; sets the error when it fails.
    Outcome lockFile();

    QString m_path;
    QString m_error;
    std::unique_ptr<Handle> m_handle;
};

} // namespace orvane

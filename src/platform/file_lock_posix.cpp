/*
 * Takes the lock with flock() on a descriptor that stays open for as long as the lock is held.
 */
#include "platform/file_lock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvane {

struct FileLock::Handle
{
    int fd = -1;
};

FileLock::FileLock(QString path)
    : m_path(std::move(path))
{ }

// Defined here, where Handle is a complete type, because the unique_ptr has to be able to delete
// it.
FileLock::~FileLock()
{
    unlock();
}

FileLock::Outcome FileLock::lockFile()
{
    const QByteArray name = QFile::encodeName(m_path);
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return Outcome::Failed;
    }
    int locked = -1;
    do {
        // The lock belongs to this one opening of the file, so a second FileLock on the same path
        // is refused even within one process.
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, because close() may change errno.
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK)
            return Outcome::HeldElsewhere;
        m_error = QString::fromLocal8Bit(std::strerror(reason));
        return Outcome::Failed;
    }
    m_handle = std::make_unique<Handle>();
    m_handle->fd = fd;
    return Outcome::Held;
}

void FileLock::unlock()
{
    if (!m_handle)
        return;
    ::close(m_handle->fd); // a failing close is of no interest: the descriptor is gone either way
    m_handle.reset();
}

} // namespace orvane

/*
 * Makes files and folders that only their owner can open, and pushes written data through to the
 * disk. Permissions go through Qt on every platform, while the disk syncs use POSIX calls and
 * exist only on Unix.
 */
#include "store/own_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvane::devserver {

namespace {

constexpr QFile::Permissions kOwnFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

bool makeOwnFolder(const QString &path, bool onlyWhenMade)
{
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isDir())
            return false;
        return onlyWhenMade || QFile::setPermissions(path, kOwnFolder);
    }
    const QString parent = info.absolutePath();
    // QDir::mkdir makes a single level, so the parents have to be there first.
    if (!QDir().mkpath(parent))
        return false;
    // Made with its permissions, never readable by others for a moment; the umask only takes from them.
    return QDir().mkdir(info.absoluteFilePath(), kOwnFolder) || QFileInfo(path).isDir();
}

bool keepToOwner(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return QFile::setPermissions(path, kOwnFile);
}

bool openOwnFile(QFile &file)
{
    // An existing file would keep its old permissions, so NewOnly refuses it.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnFile);
}

bool syncToDisk(QFile &file)
{
    // fsync sees only what the system already holds, so Qt's own buffer has to be emptied first.
    if (!file.flush())
        return false;
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

bool syncFolder(const QString &path)
{
#if defined(Q_OS_UNIX)
    // O_DIRECTORY makes the open fail on anything but a folder.
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
#else
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace orvane::devserver

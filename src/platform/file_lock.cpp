#include "platform/file_lock.h"

// What every system's variant shares; the opening, locking and closing are in file_lock_<system>.cpp.

namespace orvane {

bool FileLock::held() const
{
    return m_handle != nullptr;
}

FileLock::Outcome FileLock::tryLock()
{
    if (m_handle)
        return Outcome::Held;
    m_error.clear();
    return lockFile();
}

} // namespace orvane

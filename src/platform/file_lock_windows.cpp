/*
 * Locks the file with LockFileEx on a handle that stays open for as long as the lock is held.
 */
#include "platform/file_lock.h"

#include <windows.h>

namespace orvane {

struct FileLock::Handle
{
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

// Has to run before another system call overwrites the thread's error code. A code that Windows
// has no text for is given as its number, so 99999 without a text becomes "99999".
QString lastError()
{
    const DWORD code = GetLastError();
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString message = text ? QString::fromWCharArray(text).trimmed() : QString::number(code);
    LocalFree(text);
    return message;
}

} // namespace

FileLock::FileLock(QString path)
    : m_path(std::move(path))
{ }

FileLock::~FileLock()
{
    unlock();
}

FileLock::Outcome FileLock::lockFile()
{
    // Not inheritable (no security attributes): a child process never keeps the lock.
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(m_path.utf16()), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        m_error = lastError();
        return Outcome::Failed;
    }
    OVERLAPPED at {};
    // The range starts at offset 0 and has the largest length, so it covers the file even while it
    // is empty. The open above shares reading, writing and deleting, so another FileLock's hold
    // shows up here and not as a failed open.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at)) {
        const DWORD reason = GetLastError();
        CloseHandle(file);
        if (reason == ERROR_LOCK_VIOLATION || reason == ERROR_IO_PENDING)
            return Outcome::HeldElsewhere;
        // CloseHandle() may have changed the error code, and lastError() reads it from the thread.
        SetLastError(reason);
        m_error = lastError();
        return Outcome::Failed;
    }
    m_handle = std::make_unique<Handle>();
    m_handle->file = file;
    return Outcome::Held;
}

void FileLock::unlock()
{
    if (!m_handle)
        return;
    CloseHandle(m_handle->file);
    m_handle.reset();
}

} // namespace orvane

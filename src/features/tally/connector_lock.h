#pragma once

#include <QString>

#include <memory>

namespace orvane {

// The PC-wide lock that lets one Tally connector work at a time: this app and the separate connector
// program take the same lock file. Used only on the UI event loop.
class ConnectorLock
{
public:
    virtual ~ConnectorLock() = default;

    // The lock file's name, directly in the system's temporary folder.
    static QString fileName();

    // A lock on "orvane-tally-connector.lock" in `folder` (the system's temporary folder unless given), not
    // yet held.
    static std::unique_ptr<ConnectorLock> create(const QString &folder = {});

    // True when this object holds the lock after the call. False when another process holds it, and also
    // when the lock cannot be checked at all (error() then tells why): two connectors must never work at
    // once, so a lock that cannot be taken is never counted as held.
    virtual bool tryAcquire() = 0;
    // Drops the lock if held; safe at any time, also repeatedly.
    virtual void release() = 0;
    // Why the last tryAcquire could not check the lock; empty when it could.
    virtual QString error() const = 0;
};

} // namespace orvane

#pragma once

#include "http/service_limits.h"

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

namespace orvane::devserver {

// Counts failed sign-ins per e-mail and per client address and says how long a key must wait, and counts the
// businesses registered per client address (see ThrottleLimits). Kept in memory: a restart of the service
// forgets it. May be used from several threads at once.
class SignInThrottle
{
public:
    using Clock = std::function<qint64()>; // milliseconds, never going back

    explicit SignInThrottle(ThrottleLimits limits = {}, Clock clock = {});

    // Seconds (rounded up) until a sign-in for `email` from `address` may be tried; 0 when it may now.
    int retryAfter(const QString &email, const QString &address);
    void failed(const QString &email, const QString &address);
    void succeeded(const QString &email);
    // Seconds (rounded up) until a business may be registered from `address`; 0 when it may now.
    int registrationRetryAfter(const QString &address);
    void registered(const QString &address);

private:
    struct Entry
    {
        int failures = 0;
        qint64 last = 0;
        qint64 lockedUntil = 0;
    };

    void fail(const QString &key, int free, qint64 now);
    qint64 lockedUntil(const QString &key, qint64 now);
    void prune(qint64 now);

    ThrottleLimits m_limits;
    Clock m_clock;
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
    QHash<QString, QList<qint64>> m_registrations; // by address, the times of those of the last hour
};

} // namespace orvane::devserver

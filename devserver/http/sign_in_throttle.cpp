/*
 * Makes repeated failed sign-ins wait and caps business registrations per address. Before a
 * sign-in, retryAfter tells how long to wait; afterwards failed or succeeded records the outcome,
 * and registrationRetryAfter and registered pair up the same way. Asking counts nothing, so the
 * caller has to report each outcome itself. The public methods take m_mutex and the private
 * helpers rely on it being held, since one thread cannot lock a std::mutex twice.
 */
#include "http/sign_in_throttle.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace orvane::devserver {

namespace {

// Past this many keys, forgotten ones are dropped so that a flood of made-up e-mails cannot grow the table
// without end.
constexpr qsizetype kPruneAbove = 10000;
constexpr qint64 kHourMs = 60 * 60 * 1000;

// Drops the times an hour old or more.
void dropOlderThanAnHour(QList<qint64> &times, qint64 now)
{
    times.removeIf([now](qint64 at) { return now - at >= kHourMs; });
}

// Spellings that differ in case or outer spaces share one count. The prefix keeps e-mails and
// addresses apart in the one table.
QString emailKey(const QString &email)
{
    return QStringLiteral("e:") + email.trimmed().toCaseFolded();
}

QString addressKey(const QString &address)
{
    return QStringLiteral("a:") + address;
}

} // namespace

// Without a clock given, a monotonic one is used, so changing the system time does not move a
// lock.
SignInThrottle::SignInThrottle(ThrottleLimits limits, Clock clock)
    : m_limits(limits)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDeadlineTimer::current().deadline(); }))
{ }

qint64 SignInThrottle::lockedUntil(const QString &key, qint64 now)
{
    // constFind adds no entry, so asking about unknown keys does not grow the table.
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd() || it->lockedUntil <= now)
        return 0;
    return it->lockedUntil;
}

int SignInThrottle::retryAfter(const QString &email, const QString &address)
{
    std::lock_guard lock(m_mutex);
    if (!m_limits.enabled)
        return 0;
    const qint64 now = m_clock();
    const qint64 until = std::max(lockedUntil(emailKey(email), now), lockedUntil(addressKey(address), now));
    if (until <= now)
        return 0;
    // Rounding up keeps a locked key from being told 0: 1 ms left gives 1 s, 1500 ms give 2 s.
    return int((until - now + 999) / 1000);
}

// The failure that reaches `free` already locks: with 3 free and a first lock of 1000 ms, the
// third failure locks for 1 s, the fourth for 2 s, and so on up to maxLockMs.
void SignInThrottle::fail(const QString &key, int free, qint64 now)
{
    Entry &entry = m_entries[key];
    if (entry.failures > 0 && now - entry.last > m_limits.forgetMs)
        entry = Entry();
    ++entry.failures;
    entry.last = now;
    if (entry.failures < free)
        return;
    // 1×, 2×, 4×, … the first lock, doubling with each failure past the free ones.
    const int doublings = std::min(entry.failures - free, 30);
    const qint64 lock = std::min(m_limits.firstLockMs << doublings, m_limits.maxLockMs);
    // A longer lock already running is not cut short.
    entry.lockedUntil = std::max(entry.lockedUntil, now + lock);
}

void SignInThrottle::failed(const QString &email, const QString &address)
{
    std::lock_guard lock(m_mutex);
    if (!m_limits.enabled)
        return;
    const qint64 now = m_clock();
    if (m_entries.size() > kPruneAbove)
        prune(now);
    fail(emailKey(email), m_limits.freePerEmail, now);
    fail(addressKey(address), m_limits.freePerAddress, now);
}

// Only the e-mail's count is cleared. The address keeps its failures, so signing in to one account
// does not wipe out failures against others.
void SignInThrottle::succeeded(const QString &email)
{
    std::lock_guard lock(m_mutex);
    m_entries.remove(emailKey(email));
}

int SignInThrottle::registrationRetryAfter(const QString &address)
{
    std::lock_guard lock(m_mutex);
    if (m_limits.registrationsPerHour <= 0)
        return 0;
    const auto it = m_registrations.find(address);
    if (it == m_registrations.end())
        return 0;
    const qint64 now = m_clock();
    dropOlderThanAnHour(*it, now);
    // With a limit of 3 and registrations at minutes 0, 10 and 20, asking at minute 30 gives 1800
    // seconds.
    if (it->size() < m_limits.registrationsPerHour)
        return 0;
    // Once the oldest of the last hour is an hour old. The times are in the order they came.
    return int((it->first() + kHourMs - now + 999) / 1000);
}

void SignInThrottle::registered(const QString &address)
{
    std::lock_guard lock(m_mutex);
    if (m_limits.registrationsPerHour <= 0)
        return;
    const qint64 now = m_clock();
    if (m_registrations.size() > kPruneAbove) {
        for (auto it = m_registrations.begin(); it != m_registrations.end();) {
            dropOlderThanAnHour(*it, now);
            it = it->isEmpty() ? m_registrations.erase(it) : std::next(it);
        }
    }
    QList<qint64> &times = m_registrations[address];
    dropOlderThanAnHour(times, now);
    times.append(now);
}

void SignInThrottle::prune(qint64 now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // An entry whose lock still runs is kept, however long ago its last failure was.
        if (now - it->last > m_limits.forgetMs && it->lockedUntil <= now)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

} // namespace orvane::devserver

/*
 * Keeps secrets in a hash and lets a test slow down reads or make reads and removals fail through
 * public flags.
 */
#include "support/memory_secure_store.h"

#include <QCoroTimer>

#include <stdexcept>

namespace orvane::test {

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    // Counted before the refusal, so failed reads count too.
    ++reads;
    if (slowReads)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    // Checked after the delay, so a flag or value changed while a slow read waits affects its
    // result.
    if (refuseReads)
        throw std::runtime_error("the secure store refused");
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    // A refused removal leaves the value in place.
    if (refuseRemoves)
        throw std::runtime_error("the secure store refused");
    values.remove(key);
    co_return;
}

} // namespace orvane::test

#include "support/memory_prefs_store.h"

namespace orvane::test {

std::optional<QString> MemoryPrefsStore::read(const QString &key) const
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<> MemoryPrefsStore::write(QString key, QString value)
{
    values.insert(key, value);
    ++writes;
    co_return;
}

QCoro::Task<> MemoryPrefsStore::remove(QString key)
{
    values.remove(key);
    co_return;
}

QStringList MemoryPrefsStore::keys() const
{
    return values.keys();
}

} // namespace orvane::test

#pragma once

#include "core/secure_store.h"

#include <QHash>

namespace orvane::bench {

// The secure store in memory, for a benchmark's client: it keeps the access token and nothing lasts.
class MemorySecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override { co_return m_values.value(key); }
    QCoro::Task<> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

} // namespace orvane::bench

#pragma once

#include "core/secure_store.h"

#include <QHash>

namespace orvane::test {

// An in-memory secure store for tests; `reads` counts the reads.
class MemorySecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    bool keepsAcrossRestarts() const override { return lasting; }

    QHash<QString, QString> values;
    int reads = 0;
    bool lasting = true;
    // Reads answer on a later turn of the event loop, as the system's store does, instead of at once.
    bool slowReads = false;
    // Removals fail, as when the device refuses to forget a session.
    bool refuseRemoves = false;
    // Reads fail, as when the keyring is locked or its service is gone.
    bool refuseReads = false;
};

} // namespace orvane::test

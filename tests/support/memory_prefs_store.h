#pragma once

#include "core/prefs_store.h"

#include <QMap>

namespace orvane::test {

// An in-memory preference store for tests: writes land at once; `writes` counts them.
class MemoryPrefsStore : public PrefsStore
{
public:
    std::optional<QString> read(const QString &key) const override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QStringList keys() const override;

    QMap<QString, QString> values;
    int writes = 0;
};

} // namespace orvane::test

#pragma once

#include "core/prefs_store.h"

#include <QMap>

namespace orvane::test {

// An in-memory preference store for tests: writes land at once; `writes` counts them (a batch counts once).
// While `refuseWrites` is above zero, each write or batch is refused (throws) and the count goes down.
class MemoryPrefsStore : public PrefsStore
{
public:
    std::optional<QString> read(const QString &key) const override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QStringList keys() const override;
    QCoro::Task<> apply(Changes changes) override;
    std::optional<QByteArray> readUtf8(const QString &key) const override;
    QCoro::Task<> applyUtf8(Utf8Changes changes) override;

    QMap<QString, QString> values;
    int writes = 0;
    int refuseWrites = 0;

private:
    void refuseIfAsked();
};

} // namespace orvane::test

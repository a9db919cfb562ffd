#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>
#include <utility>

namespace orvane {

// The device's key-value preference store as the application sees it. All values are texts (JSON where
// structured). Reading answers at once from the store's in-memory copy; writing and removing finish when
// the value is stored for good. A text may also be read and written as its UTF-8 bytes, so that a long one
// (a cached answer as it came from the server) is not converted on the way in or out.
class PrefsStore
{
public:
    virtual ~PrefsStore() = default;

    virtual std::optional<QString> read(const QString &key) const = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    virtual QStringList keys() const = 0;

    // Several writes (a value) and removals (none) stored together: after a crash either all of them or
    // none are found.
    using Changes = QList<std::pair<QString, std::optional<QString>>>;
    virtual QCoro::Task<> apply(Changes changes) = 0;

    // The same with the texts as UTF-8.
    using Utf8Changes = QList<std::pair<QString, std::optional<QByteArray>>>;
    virtual std::optional<QByteArray> readUtf8(const QString &key) const = 0;
    virtual QCoro::Task<> applyUtf8(Utf8Changes changes) = 0;
};

} // namespace orvane

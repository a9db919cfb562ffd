/*
 * Keeps preferences in a sorted map and completes each change without suspending, with the UTF-8
 * calls converting and then going through the plain text ones.
 */
#include "support/memory_prefs_store.h"

#include <stdexcept>

namespace orvane::test {

std::optional<QString> MemoryPrefsStore::read(const QString &key) const
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryPrefsStore::refuseIfAsked()
{
    // With a count of 2, the next two writes or batches throw and the third succeeds. Thrown
    // inside a coroutine, the error reaches the caller when it awaits the task.
    if (refuseWrites > 0) {
        --refuseWrites;
        throw std::runtime_error("the preference store refused the write");
    }
}

QCoro::Task<> MemoryPrefsStore::write(QString key, QString value)
{
    refuseIfAsked();
    values.insert(key, value);
    ++writes;
    co_return;
}

QCoro::Task<> MemoryPrefsStore::remove(QString key)
{
    // A single removal is neither counted nor refused, unlike one made through a batch.
    values.remove(key);
    co_return;
}

QStringList MemoryPrefsStore::keys() const
{
    return values.keys();
}

QCoro::Task<> MemoryPrefsStore::apply(Changes changes)
{
    // Refusing before the loop keeps a batch whole: a refused one changes no value.
    refuseIfAsked();
    for (const auto &[key, value] : changes) {
        if (value)
            values.insert(key, *value);
        else
            values.remove(key);
    }
    ++writes;
    co_return;
}

std::optional<QByteArray> MemoryPrefsStore::readUtf8(const QString &key) const
{
    const std::optional<QString> text = read(key);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

QCoro::Task<> MemoryPrefsStore::applyUtf8(Utf8Changes changes)
{
    Changes texts;
    // An absent value stays absent and so still means removal, while an empty one is stored as
    // empty text.
    for (const auto &[key, value] : std::as_const(changes))
        texts.append({key, value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt});
    co_await apply(std::move(texts));
}

} // namespace orvane::test

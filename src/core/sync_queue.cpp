#include "core/sync_queue.h"

#include "core/api_exception.h"
#include "core/json_text.h"
#include "core/prefs_store.h"

#include <QDebug>
#include <QJsonObject>

namespace orvane {

namespace {

constexpr int sequenceWidth = 12;

QByteArray textOf(const PendingSave &entry)
{
    return encodeJson(entry.toJson());
}

} // namespace

QString SyncQueue::keyPrefix()
{
    return QStringLiteral("sync-queue|");
}

SyncQueue::SyncQueue(PrefsStore &prefs)
    : m_prefs(&prefs)
{
    const QString prefix = keyPrefix();
    const QStringList keys = m_prefs->keys();
    for (const QString &key : keys) {
        if (!key.startsWith(prefix))
            continue;
        bool ok = false;
        const quint64 sequence = key.mid(prefix.size()).toULongLong(&ok);
        if (!ok)
            continue;
        Slot slot {key, std::nullopt};
        const std::optional<QByteArray> text = m_prefs->readUtf8(key);
        const std::optional<QJsonValue> json = text ? decodeJson(*text) : std::nullopt;
        try {
            if (json && json->isObject())
                slot.entry = PendingSave::fromJson(json->toObject());
        } catch (const FormatError &e) {
            qDebug().noquote() << QString(QStringLiteral("Skipping kept bill ") + key + QStringLiteral(": ")
                                          + e.message());
        }
        m_slots.insert(sequence, slot);
        m_next = std::max(m_next, sequence + 1);
    }
}

QList<PendingSave> SyncQueue::all() const
{
    QList<PendingSave> out;
    out.reserve(m_slots.size());
    for (const Slot &slot : m_slots) {
        if (slot.entry)
            out.append(*slot.entry);
    }
    return out;
}

QList<PendingSave> SyncQueue::forScope(const QString &scope) const
{
    QList<PendingSave> out;
    for (const Slot &slot : m_slots) {
        if (slot.entry && slot.entry->scope == scope)
            out.append(*slot.entry);
    }
    return out;
}

QStringList SyncQueue::unreadableKeys() const
{
    QStringList out;
    for (const Slot &slot : m_slots) {
        if (!slot.entry)
            out.append(slot.key);
    }
    return out;
}

QCoro::Task<> SyncQueue::add(PendingSave entry)
{
    // The sequence number is taken before the write, so adds that overlap keep the order they were made in.
    const quint64 sequence = m_next++;
    const QString key =
        keyPrefix() + QString::number(sequence).rightJustified(sequenceWidth, QLatin1Char('0'));
    PrefsStore::Utf8Changes changes;
    changes.append({key, textOf(entry)});
    co_await m_prefs->applyUtf8(std::move(changes));
    m_slots.insert(sequence, Slot {key, std::move(entry)});
}

QCoro::Task<> SyncQueue::update(PendingSave entry)
{
    PrefsStore::Utf8Changes changes;
    QList<quint64> touched;
    const QByteArray text = textOf(entry);
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        if (it->entry && it->entry->id == entry.id) {
            changes.append({it->key, text});
            touched.append(it.key());
        }
    }
    if (changes.isEmpty())
        co_return;
    co_await m_prefs->applyUtf8(std::move(changes));
    for (quint64 sequence : std::as_const(touched)) {
        auto it = m_slots.find(sequence);
        if (it != m_slots.end())
            it->entry = entry;
    }
}

QCoro::Task<> SyncQueue::remove(QString id)
{
    PrefsStore::Utf8Changes changes;
    QList<quint64> touched;
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        if (it->entry && it->entry->id == id) {
            changes.append({it->key, std::nullopt});
            touched.append(it.key());
        }
    }
    if (changes.isEmpty())
        co_return;
    co_await m_prefs->applyUtf8(std::move(changes));
    for (quint64 sequence : std::as_const(touched))
        m_slots.remove(sequence);
}

} // namespace orvane

/*
 * Mirrors the kept bills of the preference store in memory, so reads need no storage access. The
 * constructor fills two indexes: slots by sequence number, which gives the order, and sequence
 * numbers by id, which finds the slots to change. Changes go to the store first and reach the
 * indexes only after that write succeeded, so a write that throws leaves memory as it was.
 */
#include "core/sync_queue.h"

#include "core/api_exception.h"
#include "core/json_text.h"
#include "core/prefs_store.h"

#include <QDebug>
#include <QJsonObject>

#include <algorithm>

namespace orvane {

namespace {

// Sequence 42 is stored under "sync-queue|000000000042".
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
        // The slot is kept even if no bill can be read from it, so unreadableKeys() can report it.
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
        if (slot.entry)
            m_byId.insert(slot.entry->id, sequence);
        m_slots.insert(sequence, slot);
        // Unreadable slots count too: if the highest key is 7, the next bill gets 8 and cannot
        // overwrite it.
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

// One id may stand in several slots, so update() and remove() treat all of them alike. Unreadable
// slots are not in m_byId and are therefore never touched.
QList<quint64> SyncQueue::slotsOf(const QString &id) const
{
    QList<quint64> found = m_byId.values(id);
    std::sort(found.begin(), found.end());
    return found;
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
    m_byId.insert(entry.id, sequence);
    m_slots.insert(sequence, Slot {key, std::move(entry)});
}

QCoro::Task<> SyncQueue::update(PendingSave entry)
{
    PrefsStore::Utf8Changes changes;
    const QList<quint64> touched = slotsOf(entry.id);
    const QByteArray text = textOf(entry);
    for (quint64 sequence : touched)
        changes.append({m_slots.constFind(sequence)->key, text});
    // An unknown id is not an error: nothing is written.
    if (changes.isEmpty())
        co_return;
    co_await m_prefs->applyUtf8(std::move(changes));
    for (quint64 sequence : std::as_const(touched)) {
        // Looked up again because a remove() may have finished during the write; a slot that is
        // gone must not come back.
        auto it = m_slots.find(sequence);
        if (it != m_slots.end())
            it->entry = entry;
    }
}

QCoro::Task<> SyncQueue::remove(QString id)
{
    PrefsStore::Utf8Changes changes;
    const QList<quint64> touched = slotsOf(id);
    for (quint64 sequence : touched)
        changes.append({m_slots.constFind(sequence)->key, std::nullopt});
    if (changes.isEmpty())
        co_return;
    co_await m_prefs->applyUtf8(std::move(changes));
    for (quint64 sequence : touched) {
        // When two removals of one id overlap, the later one finds the slot gone and leaves the id
        // index alone.
        if (m_slots.remove(sequence))
            m_byId.remove(id, sequence);
    }
}

} // namespace orvane

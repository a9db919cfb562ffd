#pragma once

#include "core/pending_save.h"

#include <QList>
#include <QMultiHash>
#include <QMap>
#include <QString>

#include <QCoroTask>

namespace orvane {

class PrefsStore;

// The point-of-sale bills kept on the device, of every firm, in the order they were added. Each bill is one
// preference under "sync-queue|" and a sequence number, so that keeping one more bill writes only that bill,
// and an entry that cannot be read is skipped (and kept as it is) without hiding the others.
class SyncQueue
{
public:
    explicit SyncQueue(PrefsStore &prefs);

    QList<PendingSave> all() const;
    QList<PendingSave> forScope(const QString &scope) const;
    // Stored keys whose text could not be read as a bill; they are left untouched.
    QStringList unreadableKeys() const;

    QCoro::Task<> add(PendingSave entry);
    QCoro::Task<> update(PendingSave entry);
    QCoro::Task<> remove(QString id);

    static QString keyPrefix();

private:
    struct Slot
    {
        QString key;
        std::optional<PendingSave> entry; // none when the stored text could not be read
    };

    // The sequence numbers of the readable entries with this id, in order.
    QList<quint64> slotsOf(const QString &id) const;

    PrefsStore *m_prefs;
    QMap<quint64, Slot> m_slots; // by sequence number
    QMultiHash<QString, quint64> m_byId; // the readable entries' sequence numbers by id
    quint64 m_next = 1;
};

} // namespace orvane

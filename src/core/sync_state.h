#pragma once

#include "core/pending_save.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The sync holder's state: the signed-in firm's kept bills and how the last sync went.
struct SyncState
{
    QList<PendingSave> pending;
    std::optional<QDateTime> lastSyncAt; // local time
    bool syncing = false;
    bool online = true;
    bool dailyDue = false;
    std::optional<QString> error; // what stopped the last run
    std::optional<QString> lastResult; // summary of the last completed run

    // Bills not yet refused.
    int waiting() const
    {
        int n = 0;
        for (const PendingSave &p : pending)
            n += p.error ? 0 : 1;
        return n;
    }

    // Bills the server refused at some run.
    QList<PendingSave> failed() const
    {
        QList<PendingSave> out;
        for (const PendingSave &p : pending) {
            if (p.error)
                out.append(p);
        }
        return out;
    }

    bool operator==(const SyncState &) const = default;
};

} // namespace orvane

#include "features/sync/sync_texts.h"

#include "core/sync_state.h"
#include "shared/badge_tone.h"

#include <QLocale>
#include <QStringList>

namespace orvane {

QString syncStamp(const QDateTime &time)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(time.toLocalTime(), QStringLiteral("d MMM yyyy, h:mm AP"));
}

QString lastSyncedLine(const SyncState &state)
{
    if (!state.lastSyncAt)
        return QStringLiteral("Never synced on this device");
    return QStringLiteral("Last synced ") + syncStamp(*state.lastSyncAt);
}

QString waitingLine(int waiting)
{
    return QString::number(waiting) + (waiting == 1 ? QStringLiteral(" bill") : QStringLiteral(" bills"))
        + QStringLiteral(" waiting to be sent");
}

namespace {

// The daily reminder is for a counter that keeps bills on this device: a firm with nothing kept here is
// not greeted with it (the sync page still says that today's sync is due).
bool reminderInBanner(const SyncState &state)
{
    return state.dailyDue && !state.pending.isEmpty();
}

} // namespace

QString bannerMessage(const SyncState &state)
{
    QStringList parts;
    if (!state.online)
        parts << QStringLiteral("No connection");
    const int waiting = state.waiting();
    const int refused = static_cast<int>(state.failed().size());
    if (waiting > 0)
        parts << waitingLine(waiting);
    if (refused > 0)
        parts << QString::number(refused) + QStringLiteral(" refused by the server");
    if (reminderInBanner(state))
        parts << QStringLiteral("today's sync not done");
    return parts.join(QStringLiteral(" \u00B7 "));
}

bool bannerShown(const SyncState &state)
{
    return !state.online || state.waiting() > 0 || !state.failed().isEmpty() || reminderInBanner(state);
}

QColor bannerColor(const SyncState &state)
{
    if (reminderInBanner(state) || !state.failed().isEmpty())
        return badgeBackground(BadgeTone::danger);
    return badgeBackground(BadgeTone::warning);
}

} // namespace orvane

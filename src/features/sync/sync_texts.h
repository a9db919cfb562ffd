#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

namespace orvane {

struct SyncState;

// "5 Mar 2026, 9:07 PM" in local time.
QString syncStamp(const QDateTime &time);
// "Never synced on this device" or "Last synced " and the stamp.
QString lastSyncedLine(const SyncState &state);
// "1 bill waiting to be sent", "0 bills waiting to be sent".
QString waitingLine(int waiting);
// The banner's message: the parts that apply joined with " · " ("No connection" first while the client is
// offline); empty when the banner is not shown.
QString bannerMessage(const SyncState &state);
// Whether the banner shows at all (also while offline, when pages come from the device's copies), and its
// background.
bool bannerShown(const SyncState &state);
QColor bannerColor(const SyncState &state);

} // namespace orvane

#pragma once

#include "data/models/tally_records.h"
#include "features/tally/tally_connector_state.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace orvane {

// The words the connector's screens show, kept apart from the widgets so they can be checked as tables.
namespace TallyTexts {

// "just now", "5 minutes ago", "1 hour ago", "yesterday at 22:30" or the display date.
QString syncedAgo(const QDateTime &time, const QDateTime &now);

// An outbox status in words ("waiting for the Tally PC").
QString statusWord(const QString &status);
// The title of a waiting entry: action word, voucher type, number, party.
QString waitingTitle(const TallyOutboxRow &row);
// The line under it: date, amount (not for a cancel), status, and Tally's error for a refused entry.
QString waitingDetail(const TallyOutboxRow &row);

struct WaitingBadges
{
    std::optional<QString> waiting; // "2 entries waiting to go into Tally"
    std::optional<QString> refused; // "1 refused by Tally: see why"
};
WaitingBadges waitingBadges(const QList<TallyOutboxRow> &rows);

// "3 parties differ from Tally", or none when the balances match.
std::optional<QString> mismatchBadge(const TallyMirrorReport &report);
// The first ten mismatches, one a line.
QString mismatchTooltip(const TallyMirrorReport &report);
// "12 parties · 4 items · … · 0 expenses" and what was not shown.
QString mirrorCounts(const TallyMirrorReport &report);

// The fraction as a whole percentage, half away from zero, with "%".
QString percent(double fraction);

enum class StepState { done, current, todo };
// The six steps of the setup guide.
std::array<StepState, 6> guideSteps(const TallyConnectorState &state);
// The number of linked companies that have been synced.
int syncedCount(const TallyConnectorState &state);

} // namespace TallyTexts

} // namespace orvane

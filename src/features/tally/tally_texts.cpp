/*
 * Turns connector records and state into the words, counts and step states that the widgets show.
 * The functions keep no state and touch no widget: the same input gives the same result. Optional
 * results stand for "show nothing", which lets the caller hide a badge. guideSteps() is the one
 * with rules of its own, as it decides how far the user has come.
 */
#include "features/tally/tally_texts.h"

#include "shared/format.h"

#include <cmath>

namespace orvane::TallyTexts {

namespace {

// Only exactly 1 takes the singular: "1 entry", "0 entries", "5 entries".
QString counted(qint64 n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? one : many);
}

} // namespace

// Tries the shortest span first. The dates are read in each value's own time zone, so both should
// be in the same one; TallyStatusLine converts the sync time to local time for this.
QString syncedAgo(const QDateTime &time, const QDateTime &now)
{
    const qint64 minutes = time.secsTo(now) / 60;
    // A time slightly ahead of now gives zero or negative minutes and also reads "just now".
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return counted(minutes, "minute", "minutes") + QStringLiteral(" ago");
    const qint64 hours = minutes / 60;
    // Within 24 hours the same day number means the same date, so month and year need no check.
    // Synced at 23:50 and read at 01:10 gives 80 minutes, 1 hour, but another day: "yesterday at
    // 23:50". Read at 00:20 it is still "30 minutes ago".
    if (hours < 24 && time.date().day() == now.date().day())
        return counted(hours, "hour", "hours") + QStringLiteral(" ago");
    // Counted as 24 hours before today's midnight; anything earlier is shown as a date.
    const QDateTime startOfYesterday = now.date().startOfDay().addSecs(-24 * 3600);
    if (time < startOfYesterday)
        return displayDateOr(isoDate(time.date()));
    return QStringLiteral("yesterday at ") + time.toString(QStringLiteral("HH:mm"));
}

QString statusWord(const QString &status)
{
    if (status == QLatin1String("pending_approval"))
        return QStringLiteral("waiting for approval");
    if (status == QLatin1String("queued"))
        return QStringLiteral("waiting for the Tally PC");
    if (status == QLatin1String("sending"))
        return QStringLiteral("being put into Tally");
    if (status == QLatin1String("failed"))
        return QStringLiteral("refused by Tally");
    // A status without words of its own is shown as it came.
    return status;
}

QString waitingTitle(const TallyOutboxRow &row)
{
    // An action other than "cancel" or "alter" counts as a new entry.
    QString word = row.action == QLatin1String("cancel") ? QStringLiteral("Cancel")
        : row.action == QLatin1String("alter")           ? QStringLiteral("Change")
                                                         : QStringLiteral("New");
    QString title = word + QLatin1Char(' ') + row.voucher.voucherType;
    if (row.voucher.number && !row.voucher.number->isEmpty())
        title += QLatin1Char(' ') + *row.voucher.number;
    if (row.voucher.party && !row.voucher.party->isEmpty())
        title += QStringLiteral(" · ") + *row.voucher.party;
    return title;
}

QString waitingDetail(const TallyOutboxRow &row)
{
    QString detail = displayDateOr(row.voucher.date) + QStringLiteral(" · ");
    if (row.action != QLatin1String("cancel"))
        detail += money(row.total) + QStringLiteral(" · ");
    detail += statusWord(row.status);
    // The reason goes on a second line, and only for a failed entry; an error left on an entry
    // with another status is not shown.
    if (row.status == QLatin1String("failed") && row.error && !row.error->isEmpty())
        detail += QStringLiteral("\nTally: ") + *row.error;
    return detail;
}

WaitingBadges waitingBadges(const QList<TallyOutboxRow> &rows)
{
    qint64 refused = 0;
    for (const TallyOutboxRow &row : rows)
        refused += row.status == QLatin1String("failed") ? 1 : 0;
    // Every row that has not failed counts as waiting, whatever its status. Three rows with one
    // failed give "2 entries waiting to go into Tally" and "1 refused by Tally: see why".
    const qint64 waiting = rows.size() - refused;
    WaitingBadges badges;
    if (waiting > 0)
        badges.waiting = counted(waiting, "entry", "entries") + QStringLiteral(" waiting to go into Tally");
    if (refused > 0)
        badges.refused = QString::number(refused) + QStringLiteral(" refused by Tally: see why");
    return badges;
}

std::optional<QString> mismatchBadge(const TallyMirrorReport &report)
{
    if (report.mismatches.isEmpty())
        return std::nullopt;
    return counted(report.mismatches.size(), "party differs", "parties differ")
        + QStringLiteral(" from Tally");
}

QString mismatchTooltip(const TallyMirrorReport &report)
{
    QStringList lines;
    // mid() copes with fewer than ten mismatches and then returns them all.
    for (const TallyMismatch &m : report.mismatches.mid(0, 10))
        lines.append(m.party + QStringLiteral(": app ") + money(m.app) + QStringLiteral(", Tally ")
                     + money(m.tally));
    return lines.join(QLatin1Char('\n'));
}

QString mirrorCounts(const TallyMirrorReport &report)
{
    QString line = QStringLiteral("%1 parties · %2 items · %3 invoices · %4 payments · %5 expenses")
                       .arg(report.parties)
                       .arg(report.items)
                       .arg(report.invoices)
                       .arg(report.payments)
                       .arg(report.expenses);
    // Kinds left out are added at the end, as in " · not shown: 2 " and the kind, joined by
    // commas.
    if (!report.skipped.isEmpty()) {
        QStringList parts;
        for (const auto &[kind, count] : report.skipped)
            parts.append(QString::number(count) + QLatin1Char(' ') + kind);
        line += QStringLiteral(" · not shown: ") + parts.join(QStringLiteral(", "));
    }
    return line;
}

QString percent(double fraction)
{
    // Rounded before the cast, which alone would cut the decimals off: 0.125 becomes 12.5 and then
    // "13%".
    return QString::number(qint64(std::round(fraction * 100))) + QLatin1Char('%');
}

int syncedCount(const TallyConnectorState &state)
{
    int n = 0;
    for (const TallyCompany &company : state.linked)
        n += company.lastSyncAt ? 1 : 0;
    return n;
}

std::array<StepState, 6> guideSteps(const TallyConnectorState &state)
{
    const bool connected = state.connection == TallyConnection::connected;
    bool mirrored = false;
    // Both facts must hold for the same company; one that synced and another that has a mirror
    // firm do not finish the last step.
    for (const TallyCompany &company : state.linked)
        mirrored = mirrored || (company.lastSyncAt && company.mirrorFirmId);
    // The first two steps are always done. Losing the connection takes back steps 3 and 5, while 4
    // and 6 rest on the linked companies and can stay done.
    const std::array<bool, 6> done {
        true, true, connected, syncedCount(state) > 0, state.settings.autoSync && connected, mirrored};
    std::array<StepState, 6> steps {};
    bool currentGiven = false;
    for (size_t i = 0; i < done.size(); ++i) {
        if (done[i]) {
            steps[i] = StepState::done;
        } else if (!currentGiven) {
            steps[i] = StepState::current;
            currentGiven = true;
        } else {
            steps[i] = StepState::todo;
        }
    }
    return steps;
}

} // namespace orvane::TallyTexts

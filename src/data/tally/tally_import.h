#pragma once

#include "data/models/tally_records.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// Vouchers made in the app, written into TallyPrime as Import Data requests, and Tally's answer read back.
// Every voucher carries the outbox job's marker in square brackets at the end of its narration.

struct TallyImportResult
{
    qint64 created = 0;
    qint64 altered = 0;
    qint64 cancelled = 0;
    qint64 errors = 0;
    qint64 exceptions = 0;
    std::optional<QString> lastVchId; // Tally's master id of the voucher written
    QStringList lineErrors;

    bool operator==(const TallyImportResult &) const = default;
};

// action "alter" alters the voucher `targetGuid` names; any other action creates.
QString importVoucherRequest(const QString &company, const TallyOutboxVoucher &voucher, const QString &action,
                             const QString &marker, const std::optional<QString> &targetGuid);
// Cancels the Tally voucher of the same date, number and type. The voucher must have a number.
QString cancelVoucherRequest(const QString &company, const TallyOutboxVoucher &voucher,
                             const QString &marker);

QString _importEnvelope(const QString &company, const QString &body);
QString _bills(const TallyOutboxEntry &entry);
// Two decimals, C locale, no grouping; -0.004 is "0.00".
QString _amt(double value);
// "2024-04-01" -> "1-Apr-2024".
QString tallyLongDate(const QString &isoDate);
// The narration written to Tally: the voucher's own, trimmed, then "[marker]".
QString tallyNarration(const std::optional<QString> &narration, const QString &marker);

TallyImportResult parseImportResult(const QString &answer);

} // namespace orvane

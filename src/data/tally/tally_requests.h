#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// The export requests sent to TallyPrime. Each carries its own collection definition inline: one object type,
// the fields to fetch, optionally a filter, and the company and period as static variables. Every name we
// define inside Tally begins with "JQ". Dates come in as "yyyy-MM-dd".

struct TallyCollectionOptions
{
    std::optional<QString> company;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<qint64> alteredAfter; // fetch only objects whose AlterID is above it
};

QString collectionRequest(const QStringList &fields, const QString &id, const QString &type,
                          const TallyCollectionOptions &options = {});

QString companiesRequest();
QString groupsRequest(const QString &company);
QString voucherTypesRequest(const QString &company);
QString ledgersRequest(const QString &company);
QString stockItemsRequest(const QString &company, const QString &from, const QString &to);
QString stockValueRequest(const QString &company, const QString &from, const QString &to);
QString voucherStubsRequest(const QString &company, const QString &from, const QString &to);
QString vouchersRequest(const QString &company, const QString &from, const QString &to,
                        std::optional<qint64> alteredAfter = std::nullopt);
// The vouchers of the period whose narration contains the marker. The marker must be one that
// `isSafeMarker` accepts: it goes inside a formula, where an escaped quote reads back as a quote.
QString findByMarkerRequest(const QString &company, const QString &from, const QString &to,
                            const QString &marker);
// The fixed request whose answer holds Tally's release in JQRELEASE.
QString releaseRequest();

// "yyyy-MM-dd" -> "yyyyMMdd".
QString tallyDate(const QString &isoDate);
// Escapes &, <, > and the double quote, in that order; the apostrophe stays.
QString _esc(const QString &text);

// A marker we write into Tally and look up again: 1 to 64 letters, digits, "_" or "-".
bool isSafeMarker(const QString &marker);
// A real calendar date written exactly "yyyy-MM-dd".
bool isIsoDate(const QString &text);

} // namespace orvane

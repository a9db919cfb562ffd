#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// One additional charge being edited.
struct ChargeDraft
{
    int key = 0;
    QString name;
    QString amount; // as typed

    // The amount read the lenient way; none counts as 0.
    double value() const;

    bool operator==(const ChargeDraft &) const = default;
};

// The document-level extras being edited.
struct DocExtras
{
    std::optional<QString> godownId; // godown the stock moves from or to
    QString billDiscount; // as typed
    bool billDiscountIsPct = true;
    QList<ChargeDraft> charges;
    QString tcsRate;
    QString tdsRate;
    QString loyaltyRedeem; // points to redeem, as typed
    // Points this document already took from the party and gives back while it is edited.
    qint64 loyaltyCredit = 0;
    int extrasRev = 0; // raised on every load and save-and-new

    // r2(Σ charge value).
    double chargesTotal() const;
    // The typed points as a whole number (truncated); 0 when unreadable. Out-of-range figures are held at
    // ±10^15 before truncation, so the conversion is always defined.
    qint64 pointsRedeemed() const;

    bool operator==(const DocExtras &) const = default;
};

} // namespace orvane

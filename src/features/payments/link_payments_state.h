#pragma once

#include "core/change_bus.h"
#include "data/models/payment.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvane {

// Linking recorded payments to one document: what is due, the payments that can be linked and the amount
// typed or filled for each. `error` is never carried over by a change.
struct LinkPaymentsState
{
    LoadStatus status = LoadStatus::loading;
    double due = 0;
    QList<LinkablePayment> payments;
    QMap<QString, QString> amounts; // payment id → text
    bool saving = false;
    bool saved = false;
    std::optional<QString> error;
    int errorRev = 0;

    // Every entry read with the money rounding rule (blank or unreadable counts 0), summed and rounded.
    double linked() const;
    double remaining() const;
    // The first problem that blocks saving, or none: an entry that is not a number or is below 0, an entry
    // above its payment's free amount, or more linked than is due.
    std::optional<QString> problem() const;

    bool operator==(const LinkPaymentsState &) const = default;
};

} // namespace orvane

#pragma once

#include "core/change_bus.h"
#include "data/models/payment.h"
#include "shared/period_range.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orvane {

// The payments list of one direction for one period. `error` is never carried over by a change;
// `errorRev` counts failures so a repeated message shows again.
struct PaymentsState
{
    PeriodRange range = PeriodRange::of(Period::thisMonth);
    LoadStatus status = LoadStatus::initial;
    QList<Payment> payments;
    QString search;
    std::optional<QString> error;
    int errorRev = 0;

    // The payments whose party name or number holds the trimmed search text, ignoring case; all for a blank
    // search. Order is kept.
    QList<Payment> visible() const;
    // The period's total in rupees: each payment's `baseAmount`, so foreign payments count at their rate.
    // The search does not change it.
    double total() const;

    bool operator==(const PaymentsState &) const = default;
};

struct PaymentsRequested
{ };
struct PaymentsPeriodChanged
{
    PeriodRange range;
};
struct PaymentsSearchChanged
{
    QString text;
};
struct PaymentDeleted
{
    QString id;
};

using PaymentsEvent =
    std::variant<PaymentsRequested, PaymentsPeriodChanged, PaymentsSearchChanged, PaymentDeleted>;

} // namespace orvane

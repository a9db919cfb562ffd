#pragma once

#include "shared/period_range.h"

#include <QString>

#include <variant>

namespace orvane {

// Load the chosen period again (start, "Retry", pull-to-refresh, a documents notice).
struct InvoicesRequested
{ };

struct InvoicesPeriodChanged
{
    PeriodRange range;
};

// The search filters the held documents; it sends nothing.
struct InvoicesSearchChanged
{
    QString text;
};

struct InvoiceDeleted
{
    QString id;
};

using InvoicesEvent =
    std::variant<InvoicesRequested, InvoicesPeriodChanged, InvoicesSearchChanged, InvoiceDeleted>;

} // namespace orvane

#pragma once

#include "core/change_bus.h"
#include "data/models/document.h"
#include "shared/period_range.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// A document list of one kind: the chosen period, the documents the server sent for it (in its order) and
// the search over them. `error` is never carried from one state to the next: a change that does not set it
// clears it; `errorRev` counts the failures to tell, so that the same message is told again.
struct InvoicesState
{
    PeriodRange range = PeriodRange::of(Period::thisMonth);
    LoadStatus status = LoadStatus::initial;
    QList<InvoiceSummary> invoices;
    QString search;
    std::optional<QString> error;
    int errorRev = 0;

    // The documents whose party name or number holds the trimmed search, ignoring case; all when it is
    // empty. Server order.
    QList<InvoiceSummary> visible() const;
    // Figures over every held document, whatever the search.
    double total() const;
    double openTotal() const; // of the documents still "open"
    double received() const; // paid with the document and linked later
    double balance() const;

    bool operator==(const InvoicesState &) const = default;
};

} // namespace orvane

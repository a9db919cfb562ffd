/*
 * Derives the searched list and the sums from the held documents on each call, storing nothing, so
 * they cannot lag behind the list.
 */
#include "features/invoices/invoices_state.h"

#include "core/entry_search.h"

using namespace Qt::StringLiterals;

namespace orvane {

QList<InvoiceSummary> InvoicesState::visible() const
{
    return entriesMatching(invoices, search, &InvoiceSummary::partyName, &InvoiceSummary::number);
}

double InvoicesState::total() const
{
    double sum = 0;
    for (const InvoiceSummary &doc : invoices)
        sum += doc.total;
    return sum;
}

double InvoicesState::openTotal() const
{
    // An open document of 100 and a converted one of 50 give 100 here and 150 in total().
    double sum = 0;
    for (const InvoiceSummary &doc : invoices) {
        if (doc.status == u"open"_s)
            sum += doc.total;
    }
    return sum;
}

double InvoicesState::received() const
{
    double sum = 0;
    for (const InvoiceSummary &doc : invoices)
        sum += doc.paid();
    return sum;
}

double InvoicesState::balance() const
{
    double sum = 0;
    for (const InvoiceSummary &doc : invoices)
        sum += doc.balance;
    return sum;
}

} // namespace orvane

#include "features/invoices/invoices_state.h"

using namespace Qt::StringLiterals;

namespace orvane {

QList<InvoiceSummary> InvoicesState::visible() const
{
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return invoices;
    QList<InvoiceSummary> out;
    for (const InvoiceSummary &doc : invoices) {
        if (doc.partyName.toLower().contains(query) || doc.number.toLower().contains(query))
            out << doc;
    }
    return out;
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

/*
 * Fills in the parts of a period list that are specific to documents of one type: which events it
 * takes, and how the list is fetched and a document deleted.
 */
#include "features/invoices/invoices_bloc.h"

#include "core/state/overloaded.h"
#include "data/repositories/invoices_repository.h"

namespace orvane {

// The repository is kept as a plain pointer, so it must outlive this object.
InvoicesBloc::InvoicesBloc(InvoicesRepository &repository, ChangeBus *bus, QString type, QObject *parent)
    : PeriodListBloc(&InvoicesState::invoices, bus, DataTopic::invoices, InvoicesRequested {}, parent)
    , m_repository(&repository)
    , m_type(std::move(type))
{ }

void InvoicesBloc::dispatch(InvoicesEvent event)
{
    // There is no catch-all branch, so a new event type does not compile until it is handled here.
    std::visit(Overloaded {
                   [this](const InvoicesRequested &) { reload(); },
                   [this](const InvoicesPeriodChanged &e) { changePeriod(e.range); },
                   [this](const InvoicesSearchChanged &e) { changeSearch(e.text); },
                   [this](const InvoiceDeleted &e) { remove(e.id); },
               },
               event);
}

QCoro::Task<QList<InvoiceSummary>> InvoicesBloc::fetch(PeriodRange range)
{
    return m_repository->list(m_type, range.from, range.to);
}

QCoro::Task<> InvoicesBloc::erase(QString id)
{
    return m_repository->del(id);
}

} // namespace orvane

#include "moc_invoices_bloc.cpp"

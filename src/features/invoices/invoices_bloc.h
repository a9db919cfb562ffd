#pragma once

#include "features/invoices/invoices_event.h"
#include "features/invoices/invoices_state.h"
#include "shared/period_list_bloc.h"

namespace orvane {

class ChangeBus;
class InvoicesRepository;

// The holder of one kind's document list. Every documents notice reloads the list.
class InvoicesBloc : public PeriodListBloc<InvoicesEvent, InvoicesState, InvoiceSummary>
{
    Q_OBJECT

public:
    InvoicesBloc(InvoicesRepository &repository, ChangeBus *bus, QString type, QObject *parent = nullptr);

    const QString &type() const { return m_type; }

protected:
    void dispatch(InvoicesEvent event) override;
    QCoro::Task<QList<InvoiceSummary>> fetch(PeriodRange range) override;
    QCoro::Task<> erase(QString id) override;

private:
    InvoicesRepository *m_repository;
    QString m_type;
};

} // namespace orvane

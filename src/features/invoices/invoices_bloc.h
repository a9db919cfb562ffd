#pragma once

#include "core/state/bloc.h"
#include "features/invoices/invoices_event.h"
#include "features/invoices/invoices_state.h"

#include <QMetaObject>

#include <QCoroTask>

namespace orvane {

class ChangeBus;
class InvoicesRepository;

// The holder of one kind's document list. Events are handled as they arrive, so loads may overlap: an
// answer for a period that is no longer chosen is dropped, and a failed load keeps the documents held.
// Every documents notice reloads the list.
class InvoicesBloc : public Bloc<InvoicesEvent, InvoicesState>
{
    Q_OBJECT

public:
    InvoicesBloc(InvoicesRepository &repository, ChangeBus *bus, QString type, QObject *parent = nullptr);

    const QString &type() const { return m_type; }

protected:
    void dispatch(InvoicesEvent event) override;
    void onClose() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> remove(QString id);

    InvoicesRepository *m_repository;
    QString m_type;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane

#pragma once

#include "core/state/bloc.h"
#include "features/loans/loans_state.h"

#include <QMetaObject>

#include <QCoroTask>

#include <functional>

namespace orvane {

class ChangeBus;
class LoansRepository;

// The loan accounts screen's holder. Reloads on every loans notice; the statement of a loan that is no
// longer chosen is dropped when it arrives.
class LoansBloc : public Bloc<LoansEvent, LoansState>
{
    Q_OBJECT

public:
    LoansBloc(LoansRepository &repository, ChangeBus &bus);

protected:
    void dispatch(LoansEvent event) override;
    void onClose() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> loadTxns();
    QCoro::Task<> guard(std::function<QCoro::Task<>()> action);

    LoansRepository *m_repository;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane

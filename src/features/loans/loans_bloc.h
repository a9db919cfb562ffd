#pragma once

#include "core/master_detail_bloc.h"
#include "features/loans/loans_state.h"

namespace orvane {

class LoansRepository;

// The loan accounts screen's holder. Reloads on every loans notice; the statement of a loan that is no
// longer chosen is dropped when it arrives.
class LoansBloc : public MasterDetailBloc<LoansEvent, LoansState, LoanAccount, LoanTxn>
{
    Q_OBJECT

public:
    LoansBloc(LoansRepository &repository, ChangeBus &bus);

protected:
    void dispatch(LoansEvent event) override;
    QCoro::Task<QList<LoanAccount>> fetchList() override;
    QCoro::Task<QList<LoanTxn>> fetchRows(QString id) override;

private:
    LoansRepository *m_repository;
};

} // namespace orvane

#pragma once

#include "core/master_detail_bloc.h"
#include "features/expenses/expenses_state.h"

namespace orvane {

class ExpensesRepository;

// The expenses screen's holder. Reloads on every expenses notice; the expenses (or the failure) of a
// category that is no longer chosen are dropped when they arrive. While it holds no category a reload shows
// the loading state again.
class ExpensesBloc : public MasterDetailBloc<ExpensesEvent, ExpensesState, ExpenseCategory, ExpenseSummary>
{
    Q_OBJECT

public:
    ExpensesBloc(ExpensesRepository &repository, ChangeBus &bus);

protected:
    void dispatch(ExpensesEvent event) override;
    QCoro::Task<QList<ExpenseCategory>> fetchList() override;
    QCoro::Task<QList<ExpenseSummary>> fetchRows(QString id) override;
    bool showsLoading() const override;

private:
    ExpensesRepository *m_repository;
};

} // namespace orvane

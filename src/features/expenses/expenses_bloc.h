#pragma once

#include "core/state/bloc.h"
#include "features/expenses/expenses_state.h"

#include <QMetaObject>

#include <QCoroTask>

#include <functional>

namespace orvane {

class ChangeBus;
class ExpensesRepository;

// The expenses screen's holder. Reloads on every expenses notice; the expenses (or the failure) of a
// category that is no longer chosen are dropped when they arrive.
class ExpensesBloc : public Bloc<ExpensesEvent, ExpensesState>
{
    Q_OBJECT

public:
    ExpensesBloc(ExpensesRepository &repository, ChangeBus &bus);

protected:
    void dispatch(ExpensesEvent event) override;
    void onClose() override;

private:
    QCoro::Task<> load();
    QCoro::Task<> loadExpenses();
    QCoro::Task<> guard(std::function<QCoro::Task<>()> action);

    ExpensesRepository *m_repository;
    QMetaObject::Connection m_subscription;
};

} // namespace orvane
